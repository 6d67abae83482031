// Builds the menu scene from the menu script and its texts.
//
//   loadMenuScript(scene, "./data/menu.lub", "./data/menu.txt");
//
// The script is Lua source text (a precompiled chunk is refused) that
// calls the 26 menu functions: createButton, createSwitch, createText,
// createNull, createLight, createCamera, createOption, createGraphic,
// loadMesh, setTexture, setFather, setAnimation, animate, addKeyFrame,
// endAnim, catchEvent, loadAction, setTransformation, setPosition,
// setRotation, setScale, setColor, loadFont, setFont, setCurve and
// setNbChar. No standard Lua library is open to it. Then the texts of
// textPath (UTF-16LE lines NAME="TEXT") are written into the named nodes,
// and the node array is sorted into its drawing order.
//
// Problems are reported on the standard error stream: "Error
// Initialisation LUA \n" when no interpreter could be made (nothing is
// built, no text read), "error: %s\n" with the interpreter's message for a
// script that fails (what it built before stays, and the texts are still
// read), and a line naming the script when it runs past its instruction or
// memory limit or is not a regular file. The work the functions do in C
// counts against the instruction limit, and the messages the functions
// cause show MENU_SCRIPT_MESSAGES_PER_KIND of each kind, the rest counted in
// one line at the end. Call it right after MenuScene::bindRenderer.
#ifndef QUORVEL_SCENE_MENU_SCRIPT_H
#define QUORVEL_SCENE_MENU_SCRIPT_H

#include <cstddef>
#include <string>

#include "scene/menu_limits.h"

class Scene;

// True when the script ran to its end. Otherwise failure, when given,
// receives what stopped it: the interpreter's message (which names the
// file, and the line where there is one), or that no interpreter could be
// made.
bool loadMenuScript(Scene &scene, const char *scriptPath, const char *textPath,
                    const MenuScriptLimits &limits = MenuScriptLimits(), std::string *failure = nullptr);

// Runs a script held in memory (name is used in messages) on scene, with
// no text file. The same functions, limits and messages as loadMenuScript.
bool runMenuScriptText(Scene &scene, const char *source, size_t size, const char *name,
                       const MenuScriptLimits &limits = MenuScriptLimits());

#endif
