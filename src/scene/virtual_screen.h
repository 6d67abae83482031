// The menus are laid out on a virtual screen of 1024 x 768 whatever the
// video mode: menu coordinates are those of this screen, and the menu
// camera falls back to its size when its own is unusable.
#ifndef QUORVEL_SCENE_VIRTUAL_SCREEN_H
#define QUORVEL_SCENE_VIRTUAL_SCREEN_H

const int MENU_SCREEN_WIDTH = 1024;
const int MENU_SCREEN_HEIGHT = 768;

#endif
