// Writes every texture and sound below an assets root, creating folders as needed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace AssetGen {

struct GenerateOptions {
  std::string OutDir = "Assets";
  // Only assets whose name contains this text ("" = all).
  std::string Filter;
  bool Textures = true;
  bool Sounds = true;
  // Called once per written file with its path relative to OutDir and its size in bytes.
  std::function<void(const std::string& relativePath, uintmax_t bytes)> OnWritten;
};

// False with a message when a folder or a file cannot be written.
bool Generate(const GenerateOptions& options, std::string* error);

}  // namespace AssetGen
