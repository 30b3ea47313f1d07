// brotli_decode() on arbitrary bytes must answer or refuse, never misbehave; and the bytes of the
// input, once compressed, must come back exactly, while the same stream truncated or followed by
// extra bytes must be refused.
#include "embedded_files.hpp"

#include <brotli/encode.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string compress(std::string_view bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
  size_t size = out.size();
  // Quality 1 keeps each input cheap; the decoder sees the same stream format.
  if (!BrotliEncoderCompress(1, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    std::abort();
  }
  out.resize(size);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  (void)dosiris::brotli_decode(input);

  const auto stream = compress(input);
  const auto decoded = dosiris::brotli_decode(stream);
  if (!decoded || std::string_view(reinterpret_cast<const char*>(decoded->data()), decoded->size()) != input) {
    std::abort();
  }
  if (dosiris::brotli_decode(stream + '\0')) std::abort();
  if (dosiris::brotli_decode(std::string_view(stream).substr(0, stream.size() - 1))) std::abort();
  return 0;
}
