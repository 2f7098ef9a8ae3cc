// The audio service, AudioClip, AudioSource and Audio::LoadClip.
#include "engine/audio/audio_service.h"

#include <algorithm>
#include <filesystem>

#include "platform/input.h"
#include "platform/resources.h"

namespace ms {

// The device is held weakly, so a source never keeps a replaced device alive. The destructor gives
// the voice back only if its device still exists.
struct AudioSource::Impl {
  std::weak_ptr<engine::audio::AudioDevice> device;
  engine::audio::VoiceId voice = 0;
  engine::audio::VoiceParams applied;
  ~Impl() {
    if (auto d = device.lock()) d->DestroyVoice(voice);
  }
};

struct AudioSourceAccess {
  static AudioSource::Impl* Voice(const AudioSource& s) { return s.impl_.get(); }
  // Moves only the position: volume, pitch and loop are resent as the last Play or Refresh left
  // them, so field changes made since then wait for the next Refresh.
  static void SyncPosition(AudioSource& s) {
    AudioSource::Impl* impl = s.impl_.get();
    if (!impl || !s.spatial) return;
    auto d = impl->device.lock();
    if (!d || !d->IsPlaying(impl->voice)) return;
    impl->applied.spatial = true;
    impl->applied.position = s.GetTransform().Position();
    d->Update(impl->voice, impl->applied);
  }
};

}  // namespace ms

namespace ms::engine {

// Binds to the world current at construction, whose options and clock Device() later uses.
AudioService::AudioService() : world_(&World::Current()) {}
AudioService::~AudioService() = default;

const std::shared_ptr<audio::AudioDevice>& AudioService::Device() {
  if (!device_) {
    if (!world_->Options().headless) device_ = audio::OpenDefaultDevice();
    // Reached when headless and also when opening the default device gave nullptr, so callers get
    // a device either way.
    if (!device_) device_ = audio::MakeNullDevice([w = world_] { return w->Time(); });
  }
  return device_;
}

void AudioService::InstallDevice(std::shared_ptr<audio::AudioDevice> device) {
  device_ = std::move(device);
}

ClipRef AudioService::LoadClip(const std::string& resourcePath) {
  // The key is the path as requested, before any extension is added: "step" and "step.wav" read
  // the same file but make two entries. Silent clips from failed reads are cached too, so a
  // missing file is not tried again.
  if (auto it = clips_.find(resourcePath); it != clips_.end()) return it->second;
  std::string path = resourcePath;
  if (!std::filesystem::path(path).has_extension()) path += ".wav";
  auto clip = std::make_shared<AudioClip>(audio::LoadWavFile(Resources::FilePath(path), resourcePath));
  clips_.emplace(resourcePath, clip);
  return clip;
}

void AudioService::TrackSource(AudioSource* s) { sources_.emplace_back(s); }

void AudioService::OnEndOfFrame() {
  // Tests the member instead of calling Device(), so a world that plays no sound never opens one
  // here.
  if (!device_ || sources_.empty()) return;
  if (Camera* cam = Camera::Main()) {
    const Transform& t = cam->GetTransform();
    device_->SetListener(t.Position(), t.Forward(), t.Up());
  }
  // Drops the references to destroyed sources first, because the loop below dereferences each one.
  std::erase_if(sources_, [](const Ref<AudioSource>& r) { return !r; });
  for (const Ref<AudioSource>& r : sources_) AudioSourceAccess::SyncPosition(*r);
}

}  // namespace ms::engine

namespace ms {

namespace {
engine::AudioService& Service() { return engine::World::Current().Get<engine::AudioService>(); }
}  // namespace

const std::string& AudioClip::Name() const {
  // Static, so the returned reference stays valid for a clip without data.
  static const std::string kNone;
  return d_ ? d_->name : kNone;
}
float AudioClip::Length() const { return d_ ? d_->Length() : 0.f; }

ClipRef Audio::LoadClip(const std::string& resourcePath) {
  return Service().LoadClip(resourcePath);
}

AudioSource::AudioSource() = default;
AudioSource::~AudioSource() = default;

void AudioSource::Play() {
  if (!ActiveAndEnabled()) return;  // a disabled source plays nothing
  if (!clip || !clip->data()) {
    Stop();
    return;
  }
  engine::AudioService& service = Service();
  const auto& device = service.Device();
  // An expired device locks to null and so also counts as different, which makes a new voice after
  // InstallDevice.
  if (!impl_ || impl_->device.lock() != device) {
    // An existing impl_ means the service already lists this source; tracking it again would sync
    // it twice per frame.
    const bool tracked = impl_ != nullptr;
    impl_ = std::make_unique<Impl>();
    impl_->device = device;
    impl_->voice = device->CreateVoice();
    if (!tracked) service.TrackSource(this);
  }
  impl_->applied = engine::audio::VoiceParams{volume, pitch, loop, spatial,
                                              spatial ? GetTransform().Position() : Vec3(0)};
  device->Play(impl_->voice, clip->data(), impl_->applied);
}

void AudioSource::Stop() {
  if (!impl_) return;
  if (auto d = impl_->device.lock()) d->Stop(impl_->voice);
}

bool AudioSource::IsPlaying() const {
  if (!impl_) return false;
  auto d = impl_->device.lock();
  return d && d->IsPlaying(impl_->voice);
}

// Sends the current fields to the voice without restarting it; a changed clip is heard only after
// the next Play.
void AudioSource::Refresh() {
  if (!impl_) return;
  auto d = impl_->device.lock();
  if (!d) return;
  impl_->applied = engine::audio::VoiceParams{volume, pitch, loop, spatial,
                                              spatial ? GetTransform().Position() : Vec3(0)};
  d->Update(impl_->voice, impl_->applied);
}

void AudioSource::OnStart() {
  if (playOnStart) Play();
}
void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { impl_.reset(); }

}  // namespace ms
