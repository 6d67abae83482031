// The slant of italic text. The font library's own italic shears each
// glyph but places it by its upright bearings, so glyphs with descenders
// or overhangs land a pixel or two off and the spacing of a line looks
// uneven. The atlas renders italic strings upright instead, spaced as the
// font's advances say, and slants the whole rendered string.
#ifndef QUORVEL_RENDER_TEXT_TEXT_SLANT_H
#define QUORVEL_RENDER_TEXT_TEXT_SLANT_H

#include "render/text/atlas_page.h"

// A row one pixel higher moves this many pixels right (about 12 degrees).
const float ITALIC_SLOPE = 0.207f;

// The image sheared to the right by slope pixels per row, about its bottom
// row: row y moves right by slope * (height - 0.5 - y), with linear
// weights between columns, so each row keeps its coverage. The image grows
// by ceil(slope * height) columns to hold the top rows' overhang. A slope
// of 0 or less, or an empty image, gives the image unchanged.
AtlasImage slantImage(const AtlasImage &upright, float slope);

#endif
