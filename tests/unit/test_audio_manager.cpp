// The audio manager: the fixed pool of effect sources, the lookup by type, StopSound's one
// source, the two stored volumes with their sliders, and the sound table's content checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Scripts/Audio/AudioManager.h"
#include "platform/json.h"
#include "platform/prefs.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "unit/tools_fixture.h"

using namespace ms;
using namespace ms::testyard;

namespace {

// Goes through the world's clip cache, so the same name gives the same ClipRef. That is why tests
// can compare a source's clip with Clip("Steps") directly; it also means a world must exist first.
ClipRef Clip(const char* name) { return Audio::LoadClip(std::string("Sounds/") + name + ".wav"); }

SoundData Entry(SoundType t, std::vector<ClipRef> clips, float volume = 1.f, bool loop = false,
                bool randomPitch = false) {
  SoundData d;
  d.soundType = t;
  d.clips = std::move(clips);
  d.volume = volume;
  d.needLoop = loop;
  d.randomizePitch = randomPitch;
  return d;
}

// A manager made the way the scene makes it: fields first, then creation (Make, once the
// world exists for the clips to load in).
struct AudioRig {
  // Declared first and so destroyed last. The two pointers below are plain views of objects living
  // in this world and own nothing.
  engine::World world;
  AudioManager* am = nullptr;
  AudioSource* music = nullptr;
  void Make(std::vector<SoundData> sounds, bool start = true) {
    // AddComponent comes before the fields can be filled in, so the build bracket holds the
    // manager's creation back until EndBuild, when the table and the music source are in place.
    world.BeginBuild();
    GameObject* o = CreateObject("Audio");
    music = CreateObject("Music", &o->GetTransform())->AddComponent<AudioSource>();
    am = o->AddComponent<AudioManager>();
    am->sounds = std::move(sounds);
    am->_musicSource = music;
    am->_musicAudioClip = Clip("Music");
    world.EndBuild();
    // One frame carries out the manager's start-up, after which the pool, the volumes and the
    // music can be checked.
    if (start) Frames(world, 1);
  }
  // The counters are indexed by the numeric value of the sound type.
  int Played(SoundType t) const { return am->PlayedCounts()[static_cast<size_t>(t)]; }
  int Stopped(SoundType t) const { return am->StoppedCounts()[static_cast<size_t>(t)]; }
  AudioSource* Source(int i) const { return am->SourcePool()[static_cast<size_t>(i)].Get(); }
  // Looks at the effect pool only, so the music, which plays on its own source, never adds to the
  // count.
  int Playing() const {
    int n = 0;
    for (auto& s : am->SourcePool()) n += s->IsPlaying() ? 1 : 0;
    return n;
  }
};

}  // namespace

TEST(AudioPool, TheEleventhEffectIsDroppedAndTheLowestIdleSourceIsReused) {
  AudioRig rig;
  // The music clip serves as a long effect, and no frame runs between the plays, so none of the
  // ten sources can fall idle by itself.
  rig.Make({Entry(SoundType::CoinCollect, {Clip("Music")})});
  ASSERT_EQ(rig.am->SourcePool().size(), 10u);
  for (int i = 0; i < 10; ++i) rig.am->PlaySound(SoundType::CoinCollect);
  EXPECT_EQ(rig.Playing(), 10);
  rig.am->PlaySound(SoundType::CoinCollect);
  // Played counts the sounds that got a source, not the requests.
  EXPECT_EQ(rig.Played(SoundType::CoinCollect), 10) << "the eleventh reached no source";
  EXPECT_EQ(rig.Playing(), 10);

  // Two gaps are opened so that the choice can be seen: the search takes index 3 and leaves 7
  // idle.
  rig.Source(3)->Stop();
  rig.Source(7)->Stop();
  rig.am->PlaySound(SoundType::CoinCollect);
  EXPECT_TRUE(rig.Source(3)->IsPlaying());
  EXPECT_FALSE(rig.Source(7)->IsPlaying());
  EXPECT_EQ(rig.Played(SoundType::CoinCollect), 11);
}

TEST(AudioPool, AOneShotFreesItsSourceWhenItsClipEnds) {
  AudioRig rig;
  rig.Make({Entry(SoundType::UIbutton, {Clip("UIbutton")})});
  rig.am->PlaySound(SoundType::UIbutton);
  EXPECT_EQ(rig.Playing(), 1);
  Frames(rig.world, 6);  // 0.2 s, longer than the 0.08 s click
  EXPECT_EQ(rig.Playing(), 0);
}

TEST(AudioStop, StopSoundStopsOneSourceOnlyAndOnlyTheEntrysFirstClip) {
  AudioRig rig;
  rig.Make({Entry(SoundType::Blow, {Clip("Blow")}, 1.f, true),
                Entry(SoundType::Rake, {Clip("Rake"), Clip("Music")})});
  rig.am->PlaySound(SoundType::Blow);
  rig.am->PlaySound(SoundType::Blow);
  ASSERT_TRUE(rig.Source(0)->loop);
  // Both sources play the same clip; the one with the lower index is stopped.
  rig.am->StopSound(SoundType::Blow);
  EXPECT_FALSE(rig.Source(0)->IsPlaying());
  // The loop flag is cleared along with the stop, so it does not stay behind on an idle source.
  EXPECT_FALSE(rig.Source(0)->loop);
  EXPECT_TRUE(rig.Source(1)->IsPlaying()) << "the second Blow goes on";
  Frames(rig.world, 90);  // a looping clip outlives its length
  EXPECT_TRUE(rig.Source(1)->IsPlaying());
  rig.am->StopSound(SoundType::Blow);
  rig.am->StopSound(SoundType::Blow);  // nothing left to stop
  EXPECT_EQ(rig.Playing(), 0);
  // Three stops were asked for after two plays. The third found no match and is not counted.
  EXPECT_EQ(rig.Stopped(SoundType::Blow), 2);

  // A source playing the second clip of an entry is never matched.
  rig.Source(0)->clip = Clip("Music");
  // Started by hand because PlaySound picks the clip itself, and this case needs the second one.
  rig.Source(0)->Play();
  rig.am->StopSound(SoundType::Rake);
  EXPECT_TRUE(rig.Source(0)->IsPlaying());
  EXPECT_EQ(rig.Stopped(SoundType::Rake), 0);

  // Types without an entry do nothing at all.
  rig.am->PlaySound(SoundType::Birds);
  rig.am->StopSound(SoundType::Birds);
  EXPECT_EQ(rig.Played(SoundType::Birds), 0);
}

TEST(AudioTable, TheLaterOfTwoEntriesOfOneTypeWins) {
  AudioRig rig;
  rig.Make({Entry(SoundType::LeafCollect, {Clip("LeafCollect")}, 0.2f),
                Entry(SoundType::LeafCollect, {Clip("Steps")}, 0.9f)});
  rig.am->PlaySound(SoundType::LeafCollect);
  // Clip and volume both come from the second entry: it replaces the first as a whole, and the two
  // are not merged.
  EXPECT_EQ(rig.Source(0)->clip, Clip("Steps"));
  EXPECT_FLOAT_EQ(rig.Source(0)->volume, 0.9f);
}

TEST(AudioTable, EveryPlaySetsPitchAndLoopAfresh) {
  AudioRig rig;
  rig.Make({Entry(SoundType::Steps, {Clip("Steps")}, 1.f, true, true),
                Entry(SoundType::BagFull, {Clip("BagFull")})});
  rig.am->PlaySound(SoundType::Steps);
  const float randomPitch = rig.Source(0)->pitch;
  // A random pitch stays within 15 percent of normal either way.
  EXPECT_GE(randomPitch, 0.85f);
  EXPECT_LE(randomPitch, 1.15f);
  EXPECT_NE(randomPitch, 1.f);
  // Makes source 0 idle so that the next sound lands on the same source and would show any pitch
  // or loop left over from Steps.
  rig.Source(0)->Stop();
  rig.am->PlaySound(SoundType::BagFull);
  EXPECT_EQ(rig.Source(0)->clip, Clip("BagFull"));
  EXPECT_EQ(rig.Source(0)->pitch, 1.f);
  EXPECT_FALSE(rig.Source(0)->loop);
}

TEST(AudioVolume, DefaultsWhenNothingIsStoredAndStoredValuesOtherwise) {
  {
    AudioRig rig;
  rig.Make({Entry(SoundType::CoinCollect, {Clip("CoinCollect")}, 0.5f)});
    // With nothing stored the music starts at 0.5 and the effects volume at 1, so the coin sound
    // below keeps its own 0.5.
    EXPECT_FLOAT_EQ(rig.music->volume, 0.5f);
    EXPECT_TRUE(rig.music->IsPlaying());
    EXPECT_EQ(rig.music->clip, Clip("Music"));
    rig.am->PlaySound(SoundType::CoinCollect);
    EXPECT_FLOAT_EQ(rig.Source(0)->volume, 0.5f);
    // Start-up may read the defaults but must not store them, so a missing key still means that no
    // choice was made.
    EXPECT_FALSE(Prefs::HasKey("MasterVolume")) << "start-up writes nothing back";
    EXPECT_FALSE(Prefs::HasKey("MusicVolume"));
  }
  {
    engine::World w;
    // Stored before the manager exists, because it reads both values when it starts.
    Prefs::SetFloat("MasterVolume", 0.4f);
    Prefs::SetFloat("MusicVolume", 0.1f);
    GameObject* o = CreateObject("Audio");
    auto* music = o->AddComponent<AudioSource>();
    w.BeginBuild();
    auto* am = CreateObject("Mgr")->AddComponent<AudioManager>();
    am->sounds = {Entry(SoundType::CoinCollect, {Clip("CoinCollect")}, 0.5f)};
    am->_musicSource = music;
    w.EndBuild();
    Frames(w, 1);
    EXPECT_FLOAT_EQ(music->volume, 0.1f);
    am->PlaySound(SoundType::CoinCollect);
    // An effect's volume is the entry's times the stored one: 0.5 * 0.4 = 0.2. The music above
    // takes its stored value as it is.
    EXPECT_FLOAT_EQ(am->SourcePool()[0]->volume, 0.5f * 0.4f);
  }
}

TEST(AudioVolume, EffectsVolumeReachesPlayingFirstClipsOnlyAndNeverTheMusic) {
  AudioRig rig;
  rig.Make({Entry(SoundType::Blow, {Clip("Blow")}, 0.8f, true),
                Entry(SoundType::Rake, {Clip("Rake"), Clip("Music")}, 0.5f)});
  rig.am->PlaySound(SoundType::Blow);
  rig.Source(1)->clip = Clip("Music");  // as if Rake had picked its second clip
  rig.Source(1)->volume = 0.5f;
  rig.Source(1)->Play();
  // Sets the stored value and also goes through the sources already playing. A source is matched
  // by an entry's first clip, so source 1, on Rake's second, keeps its 0.5.
  rig.am->SetSfxVolume(0.f);
  EXPECT_FLOAT_EQ(rig.Source(0)->volume, 0.f);
  EXPECT_FLOAT_EQ(rig.Source(1)->volume, 0.5f);
  EXPECT_FLOAT_EQ(rig.music->volume, 0.5f);
  // The fallback of -1 tells a stored 0 from a key that is not there.
  EXPECT_FLOAT_EQ(Prefs::GetFloat("MasterVolume", -1), 0.f);
  rig.am->PlaySound(SoundType::Rake);
  // Blow at volume 0 is still playing, so sources 0 and 1 are both taken and Rake gets source 2.
  EXPECT_FLOAT_EQ(rig.Source(2)->volume, 0.f) << "later effects are silent";

  rig.am->SetSfxVolume(1.f);
  rig.am->SetMusicVolume(0.f);
  EXPECT_FLOAT_EQ(rig.music->volume, 0.f);
  // The new volume is worked out from the entry's 0.8, not from the source's current value;
  // scaling that would leave it at 0 for good.
  EXPECT_FLOAT_EQ(rig.Source(0)->volume, 0.8f);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("MusicVolume", -1), 0.f);
}

TEST(AudioVolume, TheMenuSlidersAreBoundByPathAndWriteTheStore) {
  engine::World w;
  Prefs::SetFloat("MusicVolume", 0.3f);
  GameObject* menu = CreateObject("Menu");
  menu->AddComponent<Canvas>();
  menu->AddComponent<Widget>();
  // The names and the parent matter: no slider is handed to the manager, which finds them by their
  // place under Menu.
  auto makeSlider = [&](const char* name) {
    GameObject* o = CreateObject(name, &menu->GetTransform());
    o->AddComponent<Widget>();
    return o->AddComponent<Slider>();
  };
  Slider* musicSlider = makeSlider("Music");
  Slider* effectsSlider = makeSlider("Effects");
  // The sliders are made before the manager, so they are there to be found when it starts.
  w.BeginBuild();
  GameObject* o = CreateObject("Audio");
  auto* music = o->AddComponent<AudioSource>();
  auto* am = o->AddComponent<AudioManager>();
  am->_musicSource = music;
  w.EndBuild();
  Frames(w, 1);
  // Binding runs first from the store to the slider: the stored 0.3 is shown, and the effects
  // slider gets the default of 1.
  EXPECT_FLOAT_EQ(musicSlider->Value(), 0.3f);
  EXPECT_FLOAT_EQ(effectsSlider->Value(), 1.f);
  // Giving the slider its starting value must not come back as a change and be stored.
  EXPECT_FALSE(Prefs::HasKey("MasterVolume"));
  effectsSlider->SetValue(0.6f);
  musicSlider->SetValue(0.9f);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("MasterVolume", -1), 0.6f);
  // One slider move has two effects, the stored value and the volume of the music already playing.
  EXPECT_FLOAT_EQ(Prefs::GetFloat("MusicVolume", -1), 0.9f);
  EXPECT_FLOAT_EQ(music->volume, 0.9f);
  Destroy(o);  // the manager unsubscribes; a later slider move touches nothing
  Frames(w, 1);
  effectsSlider->SetValue(0.1f);
  // Still the 0.6 from before, so the move to 0.1 reached no handler.
  EXPECT_FLOAT_EQ(Prefs::GetFloat("MasterVolume", -1), 0.6f);
}

TEST(AudioVolume, SlidersDestroyedBeforeTheManagerLeaveNothingDangling) {
  engine::World w;
  GameObject* menu = CreateObject("Menu");
  menu->AddComponent<Canvas>();
  menu->AddComponent<Widget>();
  GameObject* so = CreateObject("Effects", &menu->GetTransform());
  so->AddComponent<Widget>();
  so->AddComponent<Slider>();
  // This manager has no music source, no table and no music slider, and must start all the same.
  auto* am = CreateObject("Audio")->AddComponent<AudioManager>();
  Frames(w, 1);
  ASSERT_TRUE(am->volumeSlider);
  Destroy(menu);
  Frames(w, 1);
  // The slider reference turns false once its object is gone, so the manager can tell that there
  // is nothing left to unsubscribe from.
  EXPECT_FALSE(am->volumeSlider);
  Destroy(&am->Object());
  Frames(w, 1);  // under the sanitizers a stale handler removal would be caught here
}

TEST(AudioInstance, TheFirstManagerStaysAndALaterOneDestroysItsObject) {
  AudioRig rig;
  // An empty table is allowed; the manager still starts and becomes the instance.
  rig.Make({});
  CreateObject("Audio2")->AddComponent<AudioManager>();
  Frames(rig.world, 1);
  EXPECT_EQ(AudioManager::Instance, rig.am);
  // The whole object goes, not just the second component, and within the one frame run above.
  EXPECT_EQ(FindRootObject("Audio2"), nullptr);
}

TEST(AudioContent, TheGamesTableHasOneEntryPerTypeWithOnlyBlowLooping) {
  engine::World w;
  const SoundTable t = SoundTable::Load("Data/Sounds");
  ASSERT_NE(t.music, nullptr);
  EXPECT_GT(t.music->Length(), 5.f);
  bool seen[kSoundTypeCount] = {};
  for (const SoundData& d : t.sounds) {
    seen[static_cast<int>(d.soundType)] = true;
    // Checks both directions: Blow must loop and nothing else may.
    EXPECT_EQ(d.needLoop, d.soundType == SoundType::Blow) << SoundTypeName(d.soundType);
    // Must be an ASSERT, since the next line reads the first clip.
    ASSERT_FALSE(d.clips.empty());
    EXPECT_GT(d.clips[0]->Length(), 0.f) << SoundTypeName(d.soundType);
    if (d.soundType == SoundType::Blow) {
      // StopSound matches only an entry's first clip. A second clip for the looping Blow could be
      // picked, never be matched, and go on playing without end.
      EXPECT_EQ(d.clips.size(), 1u);
    }
  }
  for (int i = 0; i < kSoundTypeCount; ++i) EXPECT_TRUE(seen[i]) << SoundTypeName(static_cast<SoundType>(i));
}

TEST(AudioContent, TableFaultsNameTheFileAndThePlace) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / "ms_audio_table_test";
  // The folder name is fixed, so files left by a run that broke off are cleared before the new
  // ones are written.
  fs::remove_all(root);
  fs::create_directories(root / "Data");
  fs::create_directories(root / "Sounds");
  // A real sound file lets the other cases name a clip that exists, so each table has only the
  // fault it is meant to show.
  fs::copy_file(fs::path(MS_SOURCE_CONTENT_DIR) / "Sounds" / "UIbutton.wav", root / "Sounds" / "UIbutton.wav");
  struct Case {
    const char* name;
    const char* json;
    // The path the error must report, with list positions counted from 0: "/sounds/0/clips/0" is
    // the first clip of the first entry.
    const char* where;
  };
  const Case cases[] = {
      {"unknown type", R"({"sounds":[{"soundType":"Whistle","clips":["Sounds/UIbutton.wav"]}]})",
       "/sounds/0/soundType"},
      {"no clips", R"({"sounds":[{"soundType":"Rake","clips":[]}]})", "/sounds/0/clips"},
      {"missing file", R"({"sounds":[{"soundType":"Rake","clips":["Sounds/Rake.wav"]}]})",
       "/sounds/0/clips/0"},
      {"volume not a number", R"({"sounds":[{"soundType":"Rake","clips":["Sounds/UIbutton.wav"],"volume":"loud"}]})",
       "/sounds/0/volume"},
      {"no list", R"({"music":"Sounds/UIbutton.wav"})", "/sounds"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets its own file, Table0 to Table4, so the name in the message also shows which
    // table was read.
    const std::string file = "Table" + std::to_string(n++);
    // The temporary stream closes at the end of the statement, so the table is fully written
    // before it is loaded.
    std::ofstream(root / "Data" / (file + ".json")) << c.json;
    engine::WorldOptions opts;
    opts.contentDir = root.string();
    engine::World w(opts);
    try {
      SoundTable::Load("Data/" + file);
      // Records the missing error without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const ContentError& e) {
      EXPECT_EQ(e.JsonPath(), c.where) << c.name;
      EXPECT_NE(std::string(e.what()).find(file + ".json"), std::string::npos) << c.name;
    }
  }
  fs::remove_all(root);
}
