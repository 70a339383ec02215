/*
 * Builds the engine's three start-up paths as UTF-8, each inside <executable
 * folder>\<dataFolder>\.
 */
#include "project.h"

#include "utils.h"

Project::Project(const std::wstring& dataFolder) {
  const std::wstring data = executableDirectory() + L"\\" + dataFolder + L"\\";
  assetsPath_ = utf8FromUtf16(data + L"assets");
  icuDataPath_ = utf8FromUtf16(data + L"icudtl.dat");
  gameLibraryPath_ = utf8FromUtf16(data + L"app.so");
}
