// Struct definitions of the same text, so that a struct local's initialiser
// list can be written member by member (initialisers.cpp). The parser keeps
// such a definition as text outside a function; its members are read from
// the tokens here.
//
// Example: with "typedef struct { float x, y; } Vec2;" in the text,
// "Vec2" has the members x and y, both float.
#include <string>

#include "engine/full/parser.h"
#include "engine/full/translate.h"

namespace c2e::full {
namespace {

// The base type that a member's type words give, as a declaration's would;
// kNone for any other word, and for a type that is no scalar.
// Example: {"unsigned", "short"} and {"uint16_t"} give kUnsignedShort.
BaseType MemberBase(const std::vector<std::string_view>& words) {
  TypeKeywords keywords;
  BaseType named = BaseType::kNone;
  for (std::string_view w : words) {
    if (w == "const" || w == "volatile" || keywords.Take(w)) continue;
    if (named != BaseType::kNone) return BaseType::kNone;
    named = NamedBaseType(w);
    if (named == BaseType::kNone) return BaseType::kNone;
  }
  if (named == BaseType::kVoid || named == BaseType::kString) return BaseType::kNone;
  return named != BaseType::kNone ? (keywords.Base() == BaseType::kNone ? named : BaseType::kNone)
                                  : keywords.Base();
}

}  // namespace

// Every "struct NAME { ... } ALIAS;" among the code tokens [first, end)
// whose members are all scalars, under its tag and its typedef name.
void Translator::LearnStructs(std::uint32_t first, std::uint32_t end) {
  for (std::uint32_t t = first; t + 2 < end; ++t) {
    if (Text(t) != "struct") continue;
    std::uint32_t open = t + 1;
    const std::string_view tag = Text(open) != "{" ? Text(open++) : std::string_view();
    if (open >= end || Text(open) != "{") continue;
    std::vector<StructMember> members;
    std::vector<std::string_view> words;
    bool scalar = true;
    std::uint32_t p = open + 1;
    for (; p < end && Text(p) != "}"; ++p) {
      const std::string_view w = Text(p);
      if (w == ";" || w == ",") {
        if (words.size() < 2) {
          scalar = false;
        } else {
          const BaseType base = MemberBase({words.begin(), words.end() - 1});
          scalar = scalar && base != BaseType::kNone;
          members.push_back({words.back(), base});
        }
        // "float x, y;": the type words stay for the next name.
        if (w == ";") words.clear();
        else if (!words.empty()) words.pop_back();
        continue;
      }
      if (tokens_.code[p].kind != TokenKind::kIdentifier) scalar = false;  // arrays, pointers, bit fields
      words.push_back(w);
    }
    if (p >= end || !scalar || members.empty() || !words.empty()) continue;
    if (!tag.empty()) structs_[tag] = members;
    // "} Vec3;" of a typedef, which the parser may keep as an item of its own.
    if (p + 2 < tokens_.code.size() && tokens_.code[p + 1].kind == TokenKind::kIdentifier &&
        Text(p + 2) == ";") {
      structs_[Text(p + 1)] = members;
    }
    t = p;
  }
}

}  // namespace c2e::full
