#pragma once
// Small helpers shared by the test programs.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/files.h"

namespace quillora {

// A private temporary folder removed with everything in it at the end of the scope.
class TempDir {
 public:
  TempDir() {
    auto d = make_private_temp_dir("quillora-test-");
    if (!d) throw std::runtime_error("cannot create a temporary folder: " + d.error().description);
    path_ = *d;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Sets (or, with nullptr, unsets) an environment variable for the scope.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~EnvVar() {
    if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
    else ::unsetenv(name_.c_str());
  }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Makes the folder the process's current folder for the scope, so that files a
// test writes by relative paths land there.
class CurrentDir {
 public:
  explicit CurrentDir(const std::filesystem::path& folder) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~CurrentDir() {
    std::error_code ec;
    std::filesystem::current_path(saved_, ec);
  }
  CurrentDir(const CurrentDir&) = delete;
  CurrentDir& operator=(const CurrentDir&) = delete;

 private:
  std::filesystem::path saved_;
};

}  // namespace quillora
