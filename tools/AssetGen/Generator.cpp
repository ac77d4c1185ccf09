/*
 * Walks the texture table and then the sound table, renders the entries whose name passes the
 * filter and writes them below the output root. An entry goes through fixed steps: make its
 * folder, render, write, report. The first failure ends the run with a message, and files written
 * before it stay on disk.
 */
#include "AssetGen/Generator.h"

#include "AssetGen/Audio/Wav.h"
#include "AssetGen/SoundCatalog.h"
#include "AssetGen/TextureCatalog.h"

#include <filesystem>
#include <system_error>

namespace AssetGen {

namespace {
bool MakeParent(const std::filesystem::path& file, std::string* error) {
  // A folder that already exists leaves `ec` clear, so entries can share one.
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    if (error) *error = "cannot create " + file.parent_path().string() + ": " + ec.message();
    return false;
  }
  return true;
}

void Report(const GenerateOptions& options, const std::string& relative, const std::filesystem::path& file) {
  if (!options.OnWritten) return;
  std::error_code ec;
  uintmax_t bytes = std::filesystem::file_size(file, ec);
  // The file is already written here, so a size that cannot be read is reported as 0 and does not
  // fail the run.
  options.OnWritten(relative, ec ? 0 : bytes);
}
}  // namespace

bool Generate(const GenerateOptions& options, std::string* error) {
  const std::filesystem::path root(options.OutDir);
  if (options.Textures) {
    for (const TextureAsset& t : TextureCatalog()) {
      // An empty filter is found at position 0 of any name, so it skips nothing.
      if (t.Name.find(options.Filter) == std::string::npos) continue;
      std::filesystem::path file = root / t.RelativePath();
      if (!MakeParent(file, error)) return false;
      Canvas canvas = t.Draw();
      if (canvas.Width() != t.Width || canvas.Height() != t.Height) {
        if (error) *error = t.Name + " was drawn at the wrong size";
        return false;
      }
      if (!canvas.SavePng(file.string(), error)) return false;
      Report(options, t.RelativePath(), file);
    }
  }
  if (options.Sounds) {
    for (const SoundAsset& s : SoundCatalog()) {
      if (s.Name.find(options.Filter) == std::string::npos) continue;
      std::filesystem::path file = root / s.RelativePath();
      if (!MakeParent(file, error)) return false;
      if (!Audio::WriteWav(file.string(), s.Render(), error)) return false;
      Report(options, s.RelativePath(), file);
    }
  }
  return true;
}

}  // namespace AssetGen
