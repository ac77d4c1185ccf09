// The SDL_mixer functions the game calls, forwarded to the mixer opened on first use (see
// LazyLibrary.h): the mixer brings about seventy libraries (every decoder and synthesiser)
// and the audio device opens after the first frame. Without it every call fails the
// way the mixer reports failure (-1 or a null chunk, with SDL's error set), so the device
// logs that no sound will play. A mixer function called anywhere in the program needs
// its forwarder here.
#include <SDL_mixer.h>

#include "Platform/Engine/LazyLibrary.h"

#include <string>

Engine::LazyLibrary& Engine::MixerLibrary() {
  static Engine::LazyLibrary library({"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"}, "No sound will play");
  return library;
}

namespace {

Engine::LazyLibrary& Mixer() { return Engine::MixerLibrary(); }

// The failure value of a call, with SDL's error saying why.
int Failed() {
  SDL_SetError("%s", Mixer().Error().c_str());
  return -1;
}
Mix_Chunk* FailedChunk(SDL_RWops* src, int freesrc) {
  if (src && freesrc) SDL_RWclose(src);
  Failed();
  return nullptr;
}

}  // namespace

#define TS_MIX_FORWARD(ret, name, params, args, missing) TS_LAZY_FORWARD(Mixer, ret, name, params, args, missing)
#define TS_MIX_RELEASE(ret, name, params, args, missing) TS_LAZY_FORWARD_IF_LOADED(Mixer, ret, name, params, args, missing)

TS_MIX_FORWARD(int, Mix_Init, (int flags), (flags), 0)
TS_MIX_RELEASE(void, Mix_Quit, (void), (), )
TS_MIX_FORWARD(int, Mix_OpenAudio, (int frequency, Uint16 format, int channels, int chunksize),
               (frequency, format, channels, chunksize), Failed())
TS_MIX_RELEASE(void, Mix_CloseAudio, (void), (), )
TS_MIX_FORWARD(int, Mix_QuerySpec, (int* frequency, Uint16* format, int* channels), (frequency, format, channels), 0)
TS_MIX_FORWARD(int, Mix_AllocateChannels, (int count), (count), 0)
TS_MIX_FORWARD(int, Mix_GroupChannels, (int from, int to, int tag), (from, to, tag), 0)

TS_MIX_FORWARD(Mix_Chunk*, Mix_LoadWAV_RW, (SDL_RWops * src, int freesrc), (src, freesrc), FailedChunk(src, freesrc))
TS_MIX_FORWARD(Mix_Chunk*, Mix_LoadWAV, (const char* file), (file), FailedChunk(nullptr, 0))
TS_MIX_FORWARD(Mix_Chunk*, Mix_QuickLoad_RAW, (Uint8 * mem, Uint32 len), (mem, len), FailedChunk(nullptr, 0))
TS_MIX_RELEASE(void, Mix_FreeChunk, (Mix_Chunk * chunk), (chunk), )
TS_MIX_FORWARD(int, Mix_VolumeChunk, (Mix_Chunk * chunk, int volume), (chunk, volume), Failed())

TS_MIX_FORWARD(int, Mix_PlayChannel, (int channel, Mix_Chunk* chunk, int loops), (channel, chunk, loops), Failed())
TS_MIX_FORWARD(int, Mix_PlayChannelTimed, (int channel, Mix_Chunk* chunk, int loops, int ticks),
               (channel, chunk, loops, ticks), Failed())
TS_MIX_FORWARD(int, Mix_FadeInChannel, (int channel, Mix_Chunk* chunk, int loops, int ms), (channel, chunk, loops, ms),
               Failed())
TS_MIX_FORWARD(int, Mix_FadeInChannelTimed, (int channel, Mix_Chunk* chunk, int loops, int ms, int ticks),
               (channel, chunk, loops, ms, ticks), Failed())
TS_MIX_FORWARD(int, Mix_Volume, (int channel, int volume), (channel, volume), 0)
TS_MIX_FORWARD(int, Mix_MasterVolume, (int volume), (volume), 0)
TS_MIX_RELEASE(int, Mix_HaltChannel, (int channel), (channel), 0)
TS_MIX_RELEASE(int, Mix_HaltGroup, (int tag), (tag), 0)
TS_MIX_FORWARD(int, Mix_FadeOutChannel, (int channel, int ms), (channel, ms), 0)
TS_MIX_FORWARD(Mix_Fading, Mix_FadingChannel, (int channel), (channel), MIX_NO_FADING)
TS_MIX_FORWARD(int, Mix_Playing, (int channel), (channel), 0)
TS_MIX_FORWARD(void, Mix_Pause, (int channel), (channel), )
TS_MIX_FORWARD(void, Mix_Resume, (int channel), (channel), )
TS_MIX_FORWARD(int, Mix_Paused, (int channel), (channel), 0)
TS_MIX_FORWARD(void, Mix_ChannelFinished, (void (*finished)(int channel)), (finished), )

TS_MIX_FORWARD(int, Mix_RegisterEffect, (int channel, Mix_EffectFunc_t f, Mix_EffectDone_t d, void* arg),
               (channel, f, d, arg), 0)
TS_MIX_RELEASE(int, Mix_UnregisterAllEffects, (int channel), (channel), 0)
