// The OpenGL driver SDL's window loaded, kept in the process to its end.
// Mesa's drivers hold blocks through their own statics and leave them
// there when they are unloaded (at SDL's end): once unmapped, those read
// at the exit's leak check as leaks of a module no longer known, which no
// suppression can name and which would hide a leak of the game's own.
// Kept mapped, what they hold is seen as held.
#ifndef QUORVEL_GAME_GL_DRIVER_H
#define QUORVEL_GAME_GL_DRIVER_H

// Marks each DRI driver loaded now never to be unloaded. Called while
// the window is open, before SDL's end.
void keepGlDriverLoaded();

#endif
