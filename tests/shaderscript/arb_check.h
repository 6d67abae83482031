// A checker of the ARB vertex programs the compiler writes: the lines of
// the grammar subset it uses, names declared before use, array indexes
// inside their arrays, one or four selector letters (one where the
// instruction reads a scalar), write masks in order, outputs only written.
#ifndef QUORVEL_TESTS_SHADERSCRIPT_ARB_CHECK_H
#define QUORVEL_TESTS_SHADERSCRIPT_ARB_CHECK_H

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace arb_check {

// Splits the program text into lines, checks the header and END, then walks the lines between them
// once from top to bottom. Each declaration adds its name and kind to a table, and each
// instruction's operands are looked up in that table, so the order of lines decides what is known.
// The kind settles whether a name can be indexed, read or written. The walk stops at the first
// fault and returns a message that quotes the line and its number.
enum NameKind { PARAM_SINGLE, PARAM_ARRAY, TEMP, ATTRIB, OUTPUT, ADDRESS };

struct Name {
  NameKind kind;
  // Element count, set only for PARAM_ARRAY; it stays 0 for the other kinds.
  int size = 0;
};

inline bool isIdentifier(const std::string &s) {
  // The cast matters because isalpha is undefined for negative char values.
  if (s.empty() || !(isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_'))
    return false;
  for (char c : s)
    if (!(isalnum(static_cast<unsigned char>(c)) || c == '_'))
      return false;
  return true;
}

inline bool ordered(const std::string &mask) {
  const std::string order = "xyzw";
  size_t last = 0;
  for (size_t i = 0; i < mask.size(); i++) {
    size_t k = order.find(mask[i]);
    // Using <= refuses repeats as well as reversals: "xz" gives 0, 2 and passes, while "yx" and
    // "xx" fail. The i > 0 test lets a leading x, whose position equals the initial last, through.
    if (k == std::string::npos || (i > 0 && k <= last))
      return false;
    last = k;
  }
  return !mask.empty();
}

// The first fault of the program, or "" when it is well formed.
inline std::string check(const std::string &program) {
  std::istringstream in(program);
  std::vector<std::string> lines;
  // getline yields no extra entry after a final newline, so END stays the last line.
  for (std::string l; std::getline(in, l);)
    lines.push_back(l);
  if (lines.empty() || lines.front() != "!!ARBvp1.0" || lines.back() != "END")
    return "the program does not run from !!ARBvp1.0 to END";
  std::map<std::string, Name> names;
  // Returns "" on success; a refused name leaves the table unchanged.
  auto declare = [&](const std::string &name, Name n) -> std::string {
    if (!isIdentifier(name))
      return "bad name '" + name + "'";
    if (names.count(name))
      return "'" + name + "' declared twice";
    names[name] = n;
    return "";
  };
  // An operand: [-]name[[index]][.selector].
  auto operand = [&](std::string t, bool dest, bool scalar, std::string &why) {
    bool negated = !t.empty() && t[0] == '-';
    if (negated)
      t.erase(0, 1);
    // The comma expression stores the message in why, then returns false.
    if (negated && dest)
      return why = "a negated destination", false;
    std::string sel;
    size_t close = t.find(']');
    // The search starts at the bracket's end because a relative index has a dot of its own:
    // "arr[A0.x].y" must split into "arr[A0.x]" and "y".
    size_t dot = t.find('.', close == std::string::npos ? 0 : close);
    if (dot != std::string::npos)
      sel = t.substr(dot + 1), t = t.substr(0, dot);
    std::string name = t.substr(0, t.find('['));
    auto found = names.find(name);
    if (found == names.end())
      return why = "undeclared '" + name + "'", false;
    const Name &n = found->second;
    if (t.find('[') != std::string::npos) {
      if (n.kind != PARAM_ARRAY || t.back() != ']')
        return why = "'" + name + "' is not an array", false;
      // Drops the name and both brackets: "bones[A0.x+3]" has 13 characters, so 6 are taken from
      // position 6, giving "A0.x+3".
      std::string index = t.substr(name.size() + 1, t.size() - name.size() - 2);
      // A0.x is known only at run time, so a relative index is checked for its form and offset,
      // not against the array size.
      if (index.rfind("A0.x", 0) == 0) {
        std::string offset = index.substr(4);
        // A bare A0.x passes, as does +63; +64 is refused. The digit test must precede stoi.
        if (!offset.empty() && (offset[0] != '+' || offset.size() < 2 ||
                                offset.find_first_not_of("0123456789", 1) != std::string::npos ||
                                std::stoi(offset.substr(1)) > 63))
          return why = "bad relative offset in '" + t + "'", false;
      } else if (index.empty() || index.size() > 3 ||
                 index.find_first_not_of("0123456789") != std::string::npos || std::stoi(index) >= n.size) {
        // Valid indexes run from 0 to size - 1, so arr[3] of three elements ends here. The length
        // and digit tests run first and keep stoi from throwing.
        return why = "index outside '" + name + "' in '" + t + "'", false;
      }
    } else if (n.kind == PARAM_ARRAY) {
      return why = "the array '" + name + "' without an index", false;
    }
    if (dest) {
      if (n.kind != TEMP && n.kind != OUTPUT)
        return why = "'" + name + "' cannot be written", false;
      if (!sel.empty() && !ordered(sel))
        return why = "bad write mask '." + sel + "'", false;
    } else {
      // An address register is used only inside an index or as the target of ARL, which is handled
      // separately.
      if (n.kind == OUTPUT || n.kind == ADDRESS)
        return why = "'" + name + "' cannot be read", false;
      if (sel.find_first_not_of("xyzw") != std::string::npos)
        return why = "bad swizzle '." + sel + "'", false;
      // A vector operand takes no selector, one letter or four, so ".xy" is refused and ".xyyy"
      // passes.
      if (scalar ? sel.size() != 1 : !(sel.empty() || sel.size() == 1 || sel.size() == 4))
        return why = "swizzle '." + sel + "' of " + (scalar ? "a scalar" : "a vector") + " operand", false;
    }
    return true;
  };
  // Counts the operands read; the destination is extra.
  const std::map<std::string, int> sources = {{"MOV", 1}, {"RCP", 1}, {"RSQ", 1}, {"EX2", 1}, {"LG2", 1},
                                              {"EXP", 1}, {"LIT", 1}, {"ADD", 2}, {"SUB", 2}, {"MUL", 2},
                                              {"DP3", 2}, {"DP4", 2}, {"MAX", 2}, {"MIN", 2}, {"SGE", 2},
                                              {"SLT", 2}, {"MAD", 3}};
  for (size_t i = 1; i + 1 < lines.size(); i++) {
    const std::string &l = lines[i];
    std::string where = "line " + std::to_string(i + 1) + " '" + l + "': ";
    if (l.empty())
      continue;
    if (l.back() != ';')
      return where + "no ';'";
    std::string body = l.substr(0, l.size() - 1);
    std::string word = body.substr(0, body.find(' '));
    // Without the size test, a line holding a single word would make substr start past the end and
    // throw.
    std::string rest = body.size() > word.size() ? body.substr(word.size() + 1) : "";
    std::string why;
    if (word == "PARAM") {
      std::string name = rest.substr(0, rest.find_first_of(" ["));
      Name n{PARAM_SINGLE};
      if (rest.size() > name.size() && rest[name.size()] == '[') {
        n.kind = PARAM_ARRAY;
        // stoi stops at the closing bracket, so "4] = ..." gives 4.
        n.size = std::stoi(rest.substr(name.size() + 1));
      }
      size_t eq = rest.find(" = ");
      if (eq == std::string::npos)
        return where + "a PARAM without a binding";
      std::string binding = rest.substr(eq + 3);
      bool ok = binding.rfind("program.env[", 0) == 0 || binding.rfind("{ ", 0) == 0;
      // Any f in the binding is refused, which catches C-style literals such as 0.5f.
      if (!ok || binding.find('f') != std::string::npos)
        return where + "a binding the grammar does not read";
      why = declare(name, n);
    } else if (word == "TEMP") {
      why = declare(rest, Name{TEMP});
    } else if (word == "ATTRIB") {
      why = rest.find(" = vertex.attrib[") == std::string::npos
                ? "bad ATTRIB"
                : declare(rest.substr(0, rest.find(' ')), Name{ATTRIB});
    } else if (word == "OUTPUT") {
      why = rest.find(" = result.") == std::string::npos
                ? "bad OUTPUT"
                : declare(rest.substr(0, rest.find(' ')), Name{OUTPUT});
    } else if (word == "ADDRESS") {
      why = declare(rest, Name{ADDRESS});
    } else if (word == "ARL") {
      size_t comma = rest.find(',');
      // The target is compared as text because operand refuses an ADDRESS as a destination.
      if (comma == std::string::npos || rest.substr(0, comma) != "A0.x" || !names.count("A0"))
        return where + "ARL writes A0.x";
      if (!operand(rest.substr(comma + 1), false, true, why))
        return where + why;
    } else if (sources.count(word)) {
      std::vector<std::string> ops;
      int depth = 0;
      size_t start = 0;
      // Runs one step past the end so that the last operand is stored too; the bounds tests guard
      // rest[k] there.
      for (size_t k = 0; k <= rest.size(); k++) {
        if (k < rest.size() && rest[k] == '[')
          depth++;
        if (k < rest.size() && rest[k] == ']')
          depth--;
        if (k == rest.size() || (rest[k] == ',' && depth == 0)) {
          ops.push_back(rest.substr(start, k - start));
          start = k + 1;
        }
      }
      // One more for the destination: MAD needs four operands.
      if (int(ops.size()) != sources.at(word) + 1)
        return where + "wrong operand count";
      // LIT also has one source but reads a vector, so it is left out.
      bool scalar = word == "RCP" || word == "RSQ" || word == "EX2" || word == "LG2" || word == "EXP";
      for (size_t k = 0; k < ops.size(); k++)
        if (!operand(ops[k], k == 0, scalar, why))
          return where + why;
      why.clear();
    } else {
      return where + "unknown instruction";
    }
    // Faults from the declaration branches arrive here through why.
    if (!why.empty())
      return where + why;
  }
  return "";
}

}  // namespace arb_check

#endif
