// What the engine is started with: the "data" folder beside the executable and the entry point's arguments.
#ifndef TAZRA_HOST_WINDOWS_PROJECT_H
#define TAZRA_HOST_WINDOWS_PROJECT_H

#include <string>
#include <vector>

class Project {
 public:
  // `dataFolder` is relative to the executable's folder; the engine gets absolute UTF-8 paths so that the
  // working directory the program was started from does not matter.
  explicit Project(const std::wstring& dataFolder);

  const std::string& assetsPath() const { return assetsPath_; }
  const std::string& icuDataPath() const { return icuDataPath_; }
  const std::string& gameLibraryPath() const { return gameLibraryPath_; }

  void setEntryPointArguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }
  const std::vector<std::string>& entryPointArguments() const { return arguments_; }

 private:
  std::string assetsPath_;
  std::string icuDataPath_;
  std::string gameLibraryPath_;
  std::vector<std::string> arguments_;
};

#endif
