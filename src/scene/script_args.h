// The arguments of one call of a script function, taken from the first
// stack position on, one by one. Strings are read as text and numbers as
// numbers; a missing or unusable argument reads as "" or 0. Only calls of
// the interpreter that can raise no error are used, so reading arguments
// never leaves the C++ frame by a long jump.
#ifndef QUORVEL_SCENE_SCRIPT_ARGS_H
#define QUORVEL_SCENE_SCRIPT_ARGS_H

struct lua_State;

class ScriptArgs {
public:
  explicit ScriptArgs(lua_State *state);

  // Whether an argument is left to take.
  bool more() const { return next <= count; }
  // The next argument as text: a string as it is (up to an embedded NUL),
  // a number written as the interpreter writes it, anything else "". The
  // pointer stays valid until the function returns.
  const char *text();
  // The next argument as a number: a number, or a string that reads as
  // one; anything else 0. Not-a-number reads as 0.
  double number();
  float real() { return static_cast<float>(number()); }
  // The integer part of number(), clamped to the int range.
  int integer();

private:
  lua_State *L;
  int count;
  int next = 1;
  // Numbers read as text are written here; a few calls in a row keep
  // their own buffer.
  char numberText[4][40];
  int nextBuffer = 0;
};

// The integer part of x, clamped to the int range; not-a-number gives 0.
int clampToInt(double x);

#endif
