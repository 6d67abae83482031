// The largest file of every kind the program reads, in one place, so that
// a damaged or endless file (a device, a pipe, a file still growing) is
// refused before it is read whole, and a large one costs a bounded time
// and memory. Each limit is far above what the game's own data set holds.
// A file past its limit, or not a regular file, is refused with one line
// naming it.
#ifndef QUORVEL_FILE_FILE_LIMITS_H
#define QUORVEL_FILE_FILE_LIMITS_H

#include <cstddef>

// Images: at most 16384 pixels a side.
enum { PNG_MAX_SIDE = 16384 };

// The pixels of one picture: 2048 x 2048, 16 MB as RGBA. The game's largest
// picture (the table's felt) is 1024 x 1024; a picture of 16384 x 16384
// would take a gigabyte, decoded, for nothing a dice table can show. A long
// strip up to PNG_MAX_SIDE is still read. Every picture the game reads is a
// PNG file (a file of any other kind is refused by its signature, whatever
// its name), and its size is taken from its header and held to this budget
// before any decoder, the engine's own or SDL_image's, allocates a pixel.
const int IMAGE_BUDGET_SIDE = 2048;
const size_t IMAGE_MAX_PIXELS = size_t(IMAGE_BUDGET_SIDE) * IMAGE_BUDGET_SIDE;

// The largest PNG file: the largest image (16384 rows of a filter byte and
// 16384 RGBA pixels) stored without compression, in DEFLATE blocks of 65535
// bytes with 5 bytes of block header each and zlib's 6 bytes, plus 12 bytes
// of chunk header and CRC for every 4096 bytes of image data (a small IDAT
// size, as some writers use) and 16 MB for the other chunks. About 1.09 GB.
const size_t PNG_ROWS_MAX_BYTES = size_t(PNG_MAX_SIDE) * (1 + size_t(PNG_MAX_SIDE) * 4);
const size_t PNG_STORED_MAX_BYTES = PNG_ROWS_MAX_BYTES + 5 * (PNG_ROWS_MAX_BYTES / 65535 + 1) + 6;
const size_t PNG_FILE_MAX_BYTES =
    PNG_STORED_MAX_BYTES + 12 * (PNG_STORED_MAX_BYTES / 4096 + 1) + (size_t(16) << 20);

// The scenes' and the logo's textures (PNG files too, some of them decoded
// by SDL_image) have the same limit.
const size_t IMAGE_FILE_MAX_BYTES = PNG_FILE_MAX_BYTES;

// The largest 3DS file: 2 MB. lib3ds keeps a face of 8 bytes in the file in
// a record of 96 and the mesh geometry in one of about 130, so a file of
// faces alone grows some 30 times while it is read and built (2 MB: about
// 60 MB and a second or two under the sanitizers). The game's largest scene
// is under 40 KB; one object holds at most 65535 points and faces (about
// 1.3 MB with texture coordinates).
const size_t SCENE_3DS_MAX_BYTES = size_t(2) << 20;

// What one 3DS file may hold besides. lib3ds makes every object, material,
// node and animation key a record of its own (a material of 2.9 KB from 6
// bytes of file) and inserts each into a list it walks from the start, so
// that n of them cost n * n steps: counted only by its size, a file of 2 MB
// could take gigabytes and hours.
const int SCENE_3DS_MAX_OBJECTS = 4096;  // meshes, lights and cameras
const int SCENE_3DS_MAX_MATERIALS = 1024;
const int SCENE_3DS_MAX_NODES = 4096;
const int SCENE_3DS_MAX_TRACK_KEYS = 2048;  // the keys of one track
const int SCENE_3DS_MAX_KEYS = 32768;       // the keys of all tracks
// Chunks inside chunks (a sound scene has 6 levels), and parent links below
// a node of the top of the node tree (lib3ds follows them recursively).
const int SCENE_3DS_MAX_NESTING = 16;
const int SCENE_3DS_MAX_NODE_DEPTH = 64;

// The settings (./data/config.ini): 18 short lines, under 300 bytes.
const size_t CONFIG_FILE_MAX_BYTES = size_t(64) << 10;

// The rules text (./data/rules.txt, UTF-16): 32 KB, some 16000 characters
// or 330 lines on the rules screen. Every line is rendered once into the
// font's atlas, a few tens of kilobytes each, so the text's size bounds the
// memory the screen takes. The game's text is under 5 KB.
const size_t RULES_FILE_MAX_BYTES = size_t(32) << 10;

// The menu script (Lua source text) and the menu text file (UTF-16 lines).
// The game's are under 20 KB each; the script's run has its own limits
// (scene/menu_limits.h).
const size_t MENU_SCRIPT_MAX_BYTES = size_t(4) << 20;
const size_t MENU_TEXT_MAX_BYTES = size_t(4) << 20;

// Files handed by name to SDL_ttf and SDL_mixer: a TrueType font (the
// game's is 760 KB; the largest common fonts about 20 MB), the music (a
// module of at most 16 MB) and the sound effects (a WAV file, which the
// mixer decodes whole into memory).
const size_t FONT_FILE_MAX_BYTES = size_t(32) << 20;
const size_t MUSIC_FILE_MAX_BYTES = size_t(16) << 20;
const size_t SOUND_FILE_MAX_BYTES = size_t(16) << 20;

#endif
