/*
 * Supplies the default version text and content folder for platforms that do not override them.
 */
#include "platform/Platform.h"

#include "platform/ContentFolder.h"

#ifndef LUDO_VERSION
#define LUDO_VERSION "0.0.0"
#endif

namespace rt {

std::string Platform::versionText() const { return LUDO_VERSION; }
std::filesystem::path Platform::readOnlyFolder() const { return findContentFolder({}); }

}  // namespace rt
