// A printed PDF is blank only when every stream in it is declared empty.
#include "printed_document.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

struct Case {
  std::string_view name;
  std::string_view pdf;
  bool draws;
};

// Fragments as a PDF writer lays them out: a blank page's empty content stream, a page with
// drawing, a font's parts (whose lengths are other keys), a length written elsewhere.
constexpr Case cases[] = {
    {"blank pages only", "3 0 obj\n<</Length 0>> stream\n\nendstream\n5 0 obj\n<</Length 0>> stream\n\nendstream", false},
    {"a page that draws", "3 0 obj\n<</Length 0>> stream\n\nendstream\n5 0 obj\n<</Filter /FlateDecode\n/Length 1234>> stream", true},
    {"a length with leading zeros", "<</Length 000>> stream\n\nendstream", false},
    {"a font's own lengths are not a page's", "<</Length1 5000 /Length2 7 /Length 0>> stream", false},
    {"a length held in another object", "<</Length 12 0 R>> stream", true},
    {"a length not written", "<</Length /Unknown>> stream", true},
    {"no stream at all", "trailer\n<</Size 1>>", false},
    {"a length at the very end", "<</Length", true},
    {"nothing after the header", "", false},
};

TEST(PrintedDocument, AFileIsBlankOnlyWhenEveryStreamIsEmpty) {
  for (const auto& c : cases) {
    EXPECT_EQ(dosiris::pdf_draws_anything(std::string("%PDF-1.4\n").append(c.pdf)), c.draws) << c.name;
  }
}

// Only a PDF is judged: the same empty stream in another kind of file, or no file at all, is not
// called blank.
TEST(PrintedDocument, WhatIsNotAPdfIsNotJudged) {
  for (const std::string_view text : {"%!PS-Adobe-3.0\n<</Length 0>> stream", "<svg>/Length 0</svg>", ""}) {
    EXPECT_TRUE(dosiris::pdf_draws_anything(text)) << text;
  }
}

}  // namespace
