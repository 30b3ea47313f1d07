// How an embedded file is served: decided once, when the table is generated at build time.
#pragma once

#include <span>
#include <string_view>

namespace dosiris {

// Content type from the bytes first (JPEG signature), then from the key's extension. The script
// modules load only because they are served with the script media type.
std::string_view content_type_for(std::string_view key, std::span<const unsigned char> bytes);

}  // namespace dosiris
