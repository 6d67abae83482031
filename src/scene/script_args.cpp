#include "scene/script_args.h"

#include <climits>
#include <cmath>
#include <cstdio>

extern "C" {
#include <lua.h>
}

int clampToInt(double x) {
  if (std::isnan(x))
    return 0;
  if (x >= static_cast<double>(INT_MAX))
    return INT_MAX;
  if (x <= static_cast<double>(INT_MIN))
    return INT_MIN;
  return static_cast<int>(x);  // truncation towards zero: the integer part
}

ScriptArgs::ScriptArgs(lua_State *state) : L(state), count(lua_gettop(state)) {}

const char *ScriptArgs::text() {
  if (!more())
    return "";
  int at = next++;
  switch (lua_type(L, at)) {
  case LUA_TSTRING:
    // A string value converts nothing and allocates nothing.
    return lua_tolstring(L, at, nullptr);
  case LUA_TNUMBER: {
    // Written here rather than by the interpreter, whose conversion
    // allocates and so may raise an error.
    char *buffer = numberText[nextBuffer];
    nextBuffer = (nextBuffer + 1) % 4;
    if (lua_isinteger(L, at))
      snprintf(buffer, sizeof numberText[0], "%lld", static_cast<long long>(lua_tointegerx(L, at, nullptr)));
    else
      snprintf(buffer, sizeof numberText[0], "%.14g", static_cast<double>(lua_tonumberx(L, at, nullptr)));
    return buffer;
  }
  default: return "";
  }
}

double ScriptArgs::number() {
  if (!more())
    return 0.0;
  int at = next++;
  int isNumber = 0;
  double x = static_cast<double>(lua_tonumberx(L, at, &isNumber));
  if (!isNumber || std::isnan(x))
    return 0.0;
  return x;
}

int ScriptArgs::integer() { return clampToInt(number()); }
