// Copies of textures already scaled to their size on screen, for SDL's software renderer.
//
// That renderer is fast only for unscaled copies in the target's pixel format: a scaled
// copy with blending or a tint is stretched into a temporary image and run through a
// generic blender on every draw. A copy made once (stretched the way SDL stretches, tint
// and fog baked in, in ARGB8888) turns every later draw of the same thing at the same size
// into a plain blit, and an opaque one into an unblended copy. Alpha is not baked in, so a
// fade costs no new copy.
//
// Entries are keyed by the source texture, the region, the size on screen, the flips and
// the baked colours. An entry not used for kMaxIdleFrames frames is dropped, and the
// whole cache stays under kBudgetBytes (least recently used go first), except for the
// copies the last and the current frame drew (up to kFrameBudgetBytes). Sources are
// forgotten when their pixels change or their texture goes (Texture calls ForgetSource).
//
// A dropped copy of kMinSpareBytes or more leaves its texture as a spare for the next copy
// that fits in it: each big copy made in fresh memory faults in every page anew. A picture
// whose rounded edges make it a pixel taller every other frame as it moves gives up its
// older size first, so it takes one texture instead of two. An upright copy may take a
// spare up to 1/8 larger and use its top left part (Copy::Region); a big one is made a
// little larger each way for that. Spares count towards the budget and go kSpareFrames
// after their copy was last drawn (held longer, they would raise the session's peak);
// there are at most kMaxSpares.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <array>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace Engine {

class CopyCache {
 public:
  static constexpr size_t kBudgetBytes = 4u << 20;
  static constexpr size_t kMaxCopyBytes = 4u << 20;
  static constexpr uint64_t kMaxIdleFrames = 90;
  // What the copies of the last and the current frame may take before they too give way.
  static constexpr size_t kFrameBudgetBytes = 2 * kBudgetBytes;
  static constexpr size_t kMinSpareBytes = 256u << 10;
  static constexpr size_t kMaxSpares = 4;
  static constexpr uint64_t kSpareFrames = 8;

  explicit CopyCache(SDL_Renderer* renderer);
  ~CopyCache();
  CopyCache(const CopyCache&) = delete;
  CopyCache& operator=(const CopyCache&) = delete;

  struct Request {
    SDL_Texture* Source = nullptr;  // a streaming ARGB8888 texture (Texture on a software renderer)
    SDL_Rect Region{};              // source pixels
    int Width = 0, Height = 0;      // size on screen
    bool FlipX = false, FlipY = false;
    SDL_Color Tint{255, 255, 255, 255};  // rgb multiplied in; alpha ignored
    SDL_Color FogAdd{0, 0, 0, 0};        // rgb added after the tint (fog seen through the texture)
  };
  struct Copy {
    SDL_Texture* Texture = nullptr;  // nullptr: no copy could be made, draw the source
    bool Opaque = false;             // every pixel has alpha 255
    SDL_Rect Region{};               // the part of Texture holding the copy, from its top left
  };
  Copy Get(const Request& request);
  // The copy Get would give if it is already made; nothing is made.
  Copy Peek(const Request& request);

  // A quad that is not an upright copy (a turned sprite), as the two triangles (0 1 2)
  // and (0 2 3) SDL's software rasteriser would fill: corners on whole pixels, the nearest
  // texel, the same edge rules, so the pixels come out the same. Transparent around the
  // quad; it is drawn at the smallest corner. Corners are relative to that one.
  struct TriangleRequest {
    SDL_Texture* Source = nullptr;
    int X[4]{}, Y[4]{};  // corners, whole pixels from the top left of the copy
    int S[4]{}, T[4]{};  // texels at the corners (SDL's truncated texture coordinates)
    SDL_Color Tint{255, 255, 255, 255};
  };
  Copy GetTriangles(const TriangleRequest& request, int& width, int& height);

  // The one colour every pixel of a small texture has, if it has one (plain UI quads).
  std::optional<SDL_Color> UniformColor(SDL_Texture* source);

  // An opaque screen-sized image a renderer keeps for `owner` (a camera's flattened
  // background): made or resized on request, kept until DropLayer or Clear. `key` is the
  // caller's note of what it holds, 0 when new.
  struct Layer {
    SDL_Texture* Texture = nullptr;
    uint64_t Key = 0;
    size_t Count = 0;
  };
  Layer* GetLayer(const void* owner, int width, int height);
  void DropLayer(const void* owner);

  // Call once per frame: drops idle entries.
  void EndFrame();
  // Drops the copies no draw used in the last `frames` frames (what a layer now holds).
  void DropIdle(uint64_t frames);
  void Clear();
  size_t Bytes() const { return _bytes; }  // copies and spares
  size_t Count() const { return _entries.size(); }
  size_t SpareCount() const { return _spares.size(); }

  // Drops what was made from `source` in every cache; also counts as a change of what
  // textures hold (ContentGeneration).
  static void ForgetSource(SDL_Texture* source);
  static uint64_t ContentGeneration();

 private:
  struct Key {
    SDL_Texture* Source;
    std::array<int32_t, 18> Fields;  // what the copy was made from (see Get and GetTriangles)
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };
  struct Entry {
    SDL_Texture* Texture = nullptr;
    bool Opaque = false;
    size_t Bytes = 0;  // of the whole texture
    uint64_t LastUsed = 0;
    int Width = 0, Height = 0;  // of the copy
  };
  struct Spare {
    SDL_Texture* Texture = nullptr;
    int Width = 0, Height = 0;
    size_t Bytes = 0;
    uint64_t LastUsed = 0;  // of the copy it held
  };
  struct Uniform {
    bool Has = false;
    SDL_Color Color{};
  };

  Copy Find(const Key& key, int width, int height, bool upright, const std::function<bool(Entry&)>& make);
  static Key UprightKey(const Request& request);
  // Drops copies and destroys spares not drawn for more than the given frames.
  void Expire(uint64_t copyFrames, uint64_t spareFrames);
  bool Make(const Request& request, Entry& out);
  bool MakeTriangles(const TriangleRequest& request, int width, int height, Entry& out);
  static bool Fill(SDL_Surface* src, SDL_Rect region, const Request& request, SDL_Surface* dst, bool& opaque);
  void Forget(SDL_Texture* source);
  void Drop(std::unordered_map<Key, Entry, KeyHash>::iterator it);
  void Trim(const Key& key, int width, int height, bool upright);
  size_t FittingSpare(int width, int height, bool upright) const;  // _spares.size(): none
  SDL_Texture* NewCopyTexture(int width, int height, bool upright);
  void DestroySpare(size_t index);

  SDL_Renderer* _renderer;
  std::unordered_map<Key, Entry, KeyHash> _entries;
  std::unordered_map<SDL_Texture*, Uniform> _uniform;
  std::unordered_map<const void*, Layer> _layers;
  std::vector<Spare> _spares;
  size_t _bytes = 0;
  uint64_t _frame = 1;
};

}  // namespace Engine
