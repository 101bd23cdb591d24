#include "platform/Platform.h"

#ifndef LUDO_VERSION
#define LUDO_VERSION "0.0.0"
#endif
#ifndef LUDO_CONTENT_DIR
#define LUDO_CONTENT_DIR "content"
#endif

namespace rt {

std::string Platform::versionText() const { return LUDO_VERSION; }
std::filesystem::path Platform::readOnlyFolder() const { return LUDO_CONTENT_DIR; }

}  // namespace rt
