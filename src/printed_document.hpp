// What the host can tell of a printed document without a renderer.
#pragma once

#include <string_view>

namespace dosiris {

// Whether a PDF draws anything: false only when every stream it holds is declared empty (a
// document of blank pages); a stream whose length is not written in place counts as drawing, and
// so does a file that is not a PDF (PostScript, SVG), which this cannot judge.
bool pdf_draws_anything(std::string_view pdf);

}  // namespace dosiris
