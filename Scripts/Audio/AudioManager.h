#pragma once
// Every sound effect of the game, by type, through a fixed pool of audio sources; the music on
// its own source; the effects and music volumes kept in the preferences store ("MasterVolume",
// "MusicVolume") and bound to optional sliders. The first manager stays: a later one destroys
// its own object.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/event.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace ms {

enum class SoundType : std::int32_t {
  LeafCollect = 0,
  CoinCollect = 1,
  SellTrash = 2,
  BagFull = 3,
  UpgradeButton = 4,
  Blow = 5,
  Rake = 6,
  Birds = 7,
  Steps = 8,
  UIbutton = 9,
};
inline constexpr int kSoundTypeCount = 10;
const char* SoundTypeName(SoundType t);  // the member name; "" outside the enumeration
// The member with this name; false when there is none.
bool SoundTypeFromName(const std::string& name, SoundType& out);

// One entry of the sound table.
struct SoundData {
  SoundType soundType = SoundType::LeafCollect;
  std::vector<ClipRef> clips;  // alternatives; each play picks one at random
  float volume = 1;
  bool randomizePitch = false;  // 0.85..1.15 per play
  bool needLoop = false;
};

// The authored sound table and music track (content/Data/Sounds.json):
//   {"music": "Sounds/Music.wav",
//    "sounds": [{"soundType": "Blow", "clips": ["Sounds/Blow.wav"], "volume": 0.8,
//                "randomizePitch": false, "needLoop": true}, ...]}
// Throws ContentError (file + JSON path) on an unknown type, an empty clip list or a bad field.
struct SoundTable {
  std::vector<SoundData> sounds;
  ClipRef music;
  static SoundTable Load(const std::string& resourcePath);
};

class AudioManager : public Component {
 public:
  static AudioManager* Instance;

  int poolSize = 10;
  std::vector<SoundData> sounds;
  bool playAmbientBirds = true;
  float minBirdDelay = 10;
  float maxBirdDelay = 30;
  float defaultSfxVolume = 1;
  Ref<Slider> volumeSlider;
  float _currentSfxVolume = 1;
  float defaultMusicVolume = 0.5f;
  Ref<Slider> musicSlider;
  Ref<AudioSource> _musicSource;
  ClipRef _musicAudioClip;

  void PlaySound(SoundType type);
  void StopSound(SoundType type);
  void SetSfxVolume(float volume);
  void SetMusicVolume(float volume);
  void PlayMusic();
  AudioSource* GetFreeSource() const;
  void InitAudio();

  // Binds the sliders if they exist now (they may be made after the manager); binding twice
  // binds once.
  void BindSliders();

  const std::vector<Ref<AudioSource>>& SourcePool() const { return _sourcePool; }
  // Plays and stops that reached a source, per type (for the state dump).
  const std::array<int, kSoundTypeCount>& PlayedCounts() const { return played_; }
  const std::array<int, kSoundTypeCount>& StoppedCounts() const { return stopped_; }

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  Routine AmbientRoutine();
  std::map<SoundType, SoundData> _soundDictionary;
  std::vector<Ref<AudioSource>> _sourcePool;
  std::array<int, kSoundTypeCount> played_{};
  std::array<int, kSoundTypeCount> stopped_{};
  // The sliders bound, with their handler ids (a slider may be destroyed before the manager).
  Ref<Slider> boundMusic_, boundSfx_;
  SubscriptionId musicSub_ = 0, sfxSub_ = 0;
};

}  // namespace ms
