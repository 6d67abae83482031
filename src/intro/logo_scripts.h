// The logo's built-in shader scripts.
#ifndef QUORVEL_INTRO_LOGO_SCRIPTS_H
#define QUORVEL_INTRO_LOGO_SCRIPTS_H

// Tube material; its parameters alpha, color and tex are set each frame.
extern const char LOGO_TUBE_SCRIPT[];
// Light shafts; parameters WORLD, VIEWPROJ, tex, Light, Decal, longueur.
extern const char LOGO_SHAFT_SCRIPT[];

#endif
