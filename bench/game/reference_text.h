// A string rendered by the font library for the reference: its coverage,
// as the game's font at that size and style renders it, blended.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TextImage {
  int width = 0, height = 0;
  std::vector<uint8_t> coverage;  // rows top down
};

// Empty, with the reason in *problem, when the font or the string cannot
// be rendered.
TextImage renderText(const std::string &fontPath, int points, int style, const std::string &text,
                     std::string *problem);
