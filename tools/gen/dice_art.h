// Die faces: the pip layout of each value and a shaded ivory face with
// rounded edges, shared by the die model's texture and the face images.
#ifndef QUORVEL_TOOLS_DICE_ART_H
#define QUORVEL_TOOLS_DICE_ART_H

#include "gen/canvas.h"

// Paints the face of value (1..6) into the square (x, y, size) of c. The
// style: 0 ivory with dark red pips (the dice), 1 flat cream badge with
// dark pips (the count digits), 2 ivory tray face with a drop shadow.
void paintDieFace(Canvas &c, float x, float y, float size, int value, int style);

#endif
