/*
 * Plays sound effects and music and keeps their volumes. SoundTable::Load turns a content file
 * into checked entries. InitAudio, run by OnCreate, indexes the manager's own sounds by type and
 * fills the source pool. OnStart then reads the stored volumes, binds the sliders and starts the
 * music. PlaySound takes an idle source from the pool and scales the entry's volume by
 * _currentSfxVolume, which SetSfxVolume changes, stores and applies to playing sources it can
 * match to an entry.
 */
#include "Scripts/Audio/AudioManager.h"

#include "platform/json.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/resources.h"

namespace ms {

AudioManager* AudioManager::Instance = nullptr;

namespace {
// Indexed by the SoundType value, so the order must follow the enumeration: "Blow" is at 5 because
// SoundType::Blow is 5.
constexpr const char* kSoundNames[kSoundTypeCount] = {
    "LeafCollect", "CoinCollect", "SellTrash", "BagFull", "UpgradeButton",
    "Blow",        "Rake",        "Birds",     "Steps",   "UIbutton"};
// Despite its name this key holds the effects volume alone; the music volume is not scaled by it.
constexpr const char* kMasterVolumeKey = "MasterVolume";
constexpr const char* kMusicVolumeKey = "MusicVolume";
// Where the menu's two sliders live when nobody assigned them.
constexpr const char* kMusicSliderPath = "Menu/Music";
constexpr const char* kEffectsSliderPath = "Menu/Effects";

int Index(SoundType t) { return static_cast<int>(t); }
// A SoundType can be cast from any integer, so this guards each use of one as an array index.
bool InRange(SoundType t) { return Index(t) >= 0 && Index(t) < kSoundTypeCount; }
}  // namespace

const char* SoundTypeName(SoundType t) { return InRange(t) ? kSoundNames[Index(t)] : ""; }

// The match is exact, case included; out is left untouched when no name matches.
bool SoundTypeFromName(const std::string& name, SoundType& out) {
  for (int i = 0; i < kSoundTypeCount; ++i)
    if (name == kSoundNames[i]) {
      out = static_cast<SoundType>(i);
      return true;
    }
  return false;
}

SoundTable SoundTable::Load(const std::string& resourcePath) {
  const Json& j = Resources::LoadJson(resourcePath);
  JsonReader root(j, Resources::FilePath(resourcePath));
  if (!root.IsObject()) root.Fail("expected an object with \"sounds\" and \"music\"");
  // Checks the path before loading, so a wrong one is reported at its own place in the JSON.
  auto clipAt = [](const JsonReader& r) {
    std::string path = r.String();
    if (path.empty()) r.Fail("expected a clip path under content/");
    if (!Resources::Exists(path)) r.Fail("no sound file \"" + path + "\" under content/");
    return Audio::LoadClip(path);
  };
  SoundTable t;
  JsonReader list = root["sounds"];
  if (!list.IsArray()) list.Fail("expected an array of sound entries");
  for (const JsonReader& e : list.Elements()) {
    SoundData d;
    JsonReader type = e["soundType"];
    if (!SoundTypeFromName(type.String(), d.soundType))
      type.Fail("unknown sound type \"" + type.String() + "\"");
    JsonReader clips = e["clips"];
    if (!clips.IsArray() || clips.Size() == 0) clips.Fail("expected at least one clip");
    for (const JsonReader& c : clips.Elements()) d.clips.push_back(clipAt(c));
    d.volume = e.Float("volume", 1.f);
    d.randomizePitch = e.Bool("randomizePitch", false);
    d.needLoop = e.Bool("needLoop", false);
    t.sounds.push_back(std::move(d));
  }
  // Music is optional: without the key the table's music stays a default ClipRef.
  if (root.Has("music")) t.music = clipAt(root["music"]);
  return t;
}

void AudioManager::OnCreate() {
  // A second manager leaves before InitAudio, so it builds no pool and never takes over Instance.
  if (Instance && Instance != this) {
    Destroy(&Object());
    return;
  }
  Instance = this;
  InitAudio();
}

// The slider handlers capture this, so they must be removed before the manager goes. A slider
// already destroyed gives null and is skipped.
void AudioManager::OnDestroy() {
  if (Slider* s = boundMusic_.Get()) s->onValueChanged.Remove(musicSub_);
  if (Slider* s = boundSfx_.Get()) s->onValueChanged.Remove(sfxSub_);
  boundMusic_.Reset();
  boundSfx_.Reset();
  if (Instance == this) Instance = nullptr;
}

// The dictionary holds copies: a later edit to sounds does not reach PlaySound until this runs
// again.
void AudioManager::InitAudio() {
  _soundDictionary.clear();
  for (const SoundData& s : sounds) _soundDictionary[s.soundType] = s;  // later entries win
  _sourcePool.clear();
  for (int i = 0; i < poolSize; ++i)
    _sourcePool.emplace_back(Object().AddComponent<AudioSource>());
}

void AudioManager::OnStart() {
  const float musicVolume = Prefs::GetFloat(kMusicVolumeKey, defaultMusicVolume);
  if (AudioSource* m = _musicSource.Get()) m->volume = musicVolume;
  // Must be set before BindSliders, which puts this value on the effects slider.
  _currentSfxVolume = Prefs::GetFloat(kMasterVolumeKey, defaultSfxVolume);
  BindSliders();
  PlayMusic();
  if (playAmbientBirds) StartRoutine(AmbientRoutine());
}

void AudioManager::BindSliders() {
  auto find = [](const char* path) -> Slider* {
    GameObject* o = UI::Find(path);
    return o ? o->GetComponent<Slider>() : nullptr;
  };
  // A slider assigned beforehand is kept; the menu path is tried only for an empty reference.
  if (!musicSlider) musicSlider = Ref<Slider>(find(kMusicSliderPath));
  if (!volumeSlider) volumeSlider = Ref<Slider>(find(kEffectsSliderPath));
  // The value is set before subscribing, so binding writes nothing back to the store.
  if (Slider* s = musicSlider.Get(); s && !boundMusic_) {
    s->SetValue(Prefs::GetFloat(kMusicVolumeKey, defaultMusicVolume));
    boundMusic_ = Ref<Slider>(s);
    musicSub_ = s->onValueChanged.Add([this](float v) { SetMusicVolume(v); });
  }
  if (Slider* s = volumeSlider.Get(); s && !boundSfx_) {
    s->SetValue(_currentSfxVolume);
    boundSfx_ = Ref<Slider>(s);
    sfxSub_ = s->onValueChanged.Add([this](float v) { SetSfxVolume(v); });
  }
}

Routine AudioManager::AmbientRoutine() {
  // The yard's ambience is a pause of random length, over and over: nothing is played when a
  // wait ends (the Birds entry is authored but unused).
  while (playAmbientBirds) co_await WaitSeconds(Random::Range(minBirdDelay, maxBirdDelay));
}

// Takes the first idle source in pool order, so a source is reused once its sound ends; null when
// none is idle.
AudioSource* AudioManager::GetFreeSource() const {
  for (const Ref<AudioSource>& s : _sourcePool)
    if (AudioSource* src = s.Get(); src && !src->IsPlaying()) return src;
  return nullptr;
}

void AudioManager::PlaySound(SoundType type) {
  auto it = _soundDictionary.find(type);
  if (it == _soundDictionary.end()) return;
  const SoundData& d = it->second;
  if (d.clips.empty()) return;  // nothing to play
  AudioSource* src = GetFreeSource();
  if (!src) return;  // every source busy: dropped
  src->clip = d.clips[static_cast<size_t>(Random::Below(static_cast<int>(d.clips.size())))];
  // An entry volume of 0.8 with the effects volume at 0.5 plays at 0.4.
  src->volume = d.volume * _currentSfxVolume;
  src->pitch = d.randomizePitch ? Random::Range(0.85f, 1.15f) : 1.f;
  src->loop = d.needLoop;
  src->Play();
  // Counted only here, after Play, so dropped requests do not show in the totals.
  if (InRange(type)) ++played_[static_cast<size_t>(Index(type))];
}

// Sources do not record their type, so the sound is recognised by its entry's first clip. At most
// one source is stopped per call.
void AudioManager::StopSound(SoundType type) {
  auto it = _soundDictionary.find(type);
  if (it == _soundDictionary.end() || it->second.clips.empty()) return;
  const ClipRef& first = it->second.clips.front();
  for (const Ref<AudioSource>& s : _sourcePool) {
    AudioSource* src = s.Get();
    if (!src || !src->IsPlaying() || src->clip != first) continue;
    src->Stop();
    src->loop = false;
    if (InRange(type)) ++stopped_[static_cast<size_t>(Index(type))];
    return;
  }
}

void AudioManager::SetSfxVolume(float volume) {
  _currentSfxVolume = volume;
  Prefs::SetFloat(kMasterVolumeKey, volume);
  for (const Ref<AudioSource>& s : _sourcePool) {
    AudioSource* src = s.Get();
    if (!src || !src->IsPlaying()) continue;
    for (const SoundData& d : sounds) {
      if (d.clips.empty() || d.clips.front() != src->clip) continue;
      // Worked out from the entry's own volume, not the source's current one, so repeated slider
      // moves do not compound.
      src->volume = d.volume * volume;
      src->Refresh();
      break;
    }
  }
}

void AudioManager::SetMusicVolume(float volume) {
  if (AudioSource* m = _musicSource.Get()) {
    m->volume = volume;
    m->Refresh();
  }
  Prefs::SetFloat(kMusicVolumeKey, volume);
}

void AudioManager::PlayMusic() {
  AudioSource* m = _musicSource.Get();
  if (!m) return;
  m->clip = _musicAudioClip;
  m->Play();
}

}  // namespace ms
