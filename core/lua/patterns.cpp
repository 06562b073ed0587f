// The pattern functions of the string library, matched by the host with the
// run's limits checked along the way. They are written as the library's C
// functions are: their frames hold only pointers and numbers, so the
// interpreter's errors (luaL_error, the watchdog's error) may unwind them.
// Lua strings end with a NUL byte past their length; the matcher reads that
// byte where the interpreter's does (a pattern's last item, "%f" at the end).
#include "core/lua/patterns.h"

#include <cctype>
#include <cstddef>
#include <cstring>

#include "core/lua/watchdog.h"

namespace quillora::lua {
namespace {

constexpr int kPatMaxCalls = 200;     // nesting of the matcher: "pattern too complex"
constexpr int kPatMaxCaptures = 32;   // the interpreter's LUA_MAXCAPTURES
constexpr char kPatEsc = '%';
// The closing ")" and "]" are absent, so find takes "a)" as plain text, while match runs it as a
// pattern and raises an error.
constexpr const char* kPatSpecials = "^$*+?.([%-";
// Both marks are negative, so they can't be mistaken for the length of a closed capture, which is
// zero or more.
constexpr std::ptrdiff_t kCapUnfinished = -1;
constexpr std::ptrdiff_t kCapPosition = -2;
// Steps of the matcher between two checks of the run's limits: a few
// hundred microseconds of matching.
constexpr unsigned kPatCheckMask = (1u << 16) - 1;

// State of one search. The pointers lead into Lua strings, which must stay reachable (on the stack
// or as upvalues) while it is used. `level` counts the captures begun, open or closed, and entries
// at or past it are stale.
struct PatState {
  const char* src_init;
  const char* src_end;
  const char* p_end;
  lua_State* L;
  int matchdepth;
  int level;
  unsigned steps;
  struct {
    const char* init;
    std::ptrdiff_t len;
  } capture[kPatMaxCaptures];
};

// The <cctype> functions take values from 0 to 255 only; a negative char would be undefined
// behaviour there.
inline int pat_uchar(char c) { return static_cast<unsigned char>(c); }

// One step of matching; every so many the run's limits are checked.
inline void pat_tick(PatState* ms) {
  // With the mask at 65535 the check falls on steps 65536, 131072 and so on. The count runs on
  // across starting positions, so many short failed attempts are checked as one long attempt is.
  if ((++ms->steps & kPatCheckMask) == 0) check_run_limits(ms->L);
}

const char* pat_match(PatState* ms, const char* s, const char* p);

int pat_check_capture(PatState* ms, int l) {
  // `l` arrives as the digit's character: '1' becomes 0, and '0' becomes -1 and is refused.
  // luaL_error does not return, so the `return` before it only satisfies the compiler.
  l -= '1';
  if (l < 0 || l >= ms->level || ms->capture[l].len == kCapUnfinished)
    return luaL_error(ms->L, "invalid capture index %%%d", l + 1);
  return l;
}

int pat_capture_to_close(PatState* ms) {
  int level = ms->level;
  // The search goes from the newest capture back, so in "((a)b)" the first ")" closes the second
  // capture and the last one closes the first.
  for (level--; level >= 0; level--)
    if (ms->capture[level].len == kCapUnfinished) return level;
  return luaL_error(ms->L, "invalid pattern capture");
}

// Gives the place just past one item, where a repetition sign may stand: one character on for "a",
// two for "%a", past the "]" for a set.
const char* pat_class_end(PatState* ms, const char* p) {
  switch (*p++) {
    case kPatEsc:
      if (p == ms->p_end) luaL_error(ms->L, "malformed pattern (ends with '%%')");
      return p + 1;
    case '[':
      if (*p == '^') p++;
      // The body runs before the first test for "]", so a "]" right after "[" or "[^" is a member:
      // "[]]" is a set holding only "]".
      do {  // up to the closing ']'
        if (p == ms->p_end) luaL_error(ms->L, "malformed pattern (missing ']')");
        if (*(p++) == kPatEsc && p < ms->p_end) p++;  // an escape such as "%]"
      } while (*p != ']');
      return p + 1;
    default: return p;
  }
}

int pat_match_class(int c, int cl) {
  int res;
  // The lower-case letter chooses the class and an upper-case one inverts it at the end: "%D" on
  // '7' finds a digit, then answers 0. Other characters return from the default before that, so
  // "%." matches a plain period.
  switch (std::tolower(cl)) {
    case 'a': res = std::isalpha(c); break;
    case 'c': res = std::iscntrl(c); break;
    case 'd': res = std::isdigit(c); break;
    case 'g': res = std::isgraph(c); break;
    case 'l': res = std::islower(c); break;
    case 'p': res = std::ispunct(c); break;
    case 's': res = std::isspace(c); break;
    case 'u': res = std::isupper(c); break;
    case 'w': res = std::isalnum(c); break;
    case 'x': res = std::isxdigit(c); break;
    case 'z': res = c == 0; break;  // the old name of "\0"
    default: return cl == c;
  }
  if (std::isupper(cl)) res = !res;
  return res;
}

// `p` is the '[' of the set, `ec` its closing ']'.
int pat_match_bracket(int c, const char* p, const char* ec) {
  // `sig` is the answer for a character found in the set, and its opposite the answer when the
  // loop ends: "[^a]" gives 0 for 'a' and 1 for the rest.
  int sig = 1;
  if (*(p + 1) == '^') {
    sig = 0;
    p++;
  }
  while (++p < ec) {
    if (*p == kPatEsc) {
      p++;
      if (pat_match_class(c, pat_uchar(*p))) return sig;
    } else if (*(p + 1) == '-' && p + 2 < ec) {
      p += 2;
      // Both ends belong to the range, compared as unsigned bytes; a reversed range such as "z-a"
      // matches nothing.
      if (pat_uchar(*(p - 2)) <= c && c <= pat_uchar(*p)) return sig;
    } else if (pat_uchar(*p) == c) {
      return sig;
    }
  }
  return !sig;
}

int pat_single(PatState* ms, const char* s, const char* p, const char* ep) {
  // The end of the text matches no item, which is what ends the repetition loops before they read
  // past it.
  if (s >= ms->src_end) return 0;
  const int c = pat_uchar(*s);
  switch (*p) {
    case '.': return 1;
    case kPatEsc: return pat_match_class(c, pat_uchar(*(p + 1)));
    case '[': return pat_match_bracket(c, p, ep - 1);
    default: return pat_uchar(*p) == c;
  }
}

// `p` points at the two delimiters. For "%b()" on "(a(b)c)" the count goes 1, 2, 1, 0, and the
// place after the last ")" is returned.
const char* pat_balance(PatState* ms, const char* s, const char* p) {
  if (p >= ms->p_end - 1) luaL_error(ms->L, "malformed pattern (missing arguments to '%%b')");
  if (s >= ms->src_end || *s != *p) return nullptr;
  const char b = *p, e = *(p + 1);
  int cont = 1;
  while (++s < ms->src_end) {
    pat_tick(ms);
    // The closing delimiter is tested first, so when both are the same character the next one met
    // ends the match.
    if (*s == e) {
      if (--cont == 0) return s + 1;
    } else if (*s == b) {
      cont++;
    }
  }
  return nullptr;
}

// Counts as many repetitions as the text allows, then gives them back one at a time until the rest
// of the pattern matches. "a*ab" on "aaab" counts 3, fails there, and succeeds with 2.
const char* pat_max_expand(PatState* ms, const char* s, const char* p, const char* ep) {
  std::ptrdiff_t i = 0;
  while (pat_single(ms, s + i, p, ep)) {
    pat_tick(ms);
    i++;
  }
  // `i` must be signed: zero repetitions are still tried, and the loop ends at -1.
  while (i >= 0) {  // the longest repetition first
    if (const char* res = pat_match(ms, s + i, ep + 1)) return res;
    i--;
  }
  return nullptr;
}

const char* pat_min_expand(PatState* ms, const char* s, const char* p, const char* ep) {
  for (;;) {
    // The rest is tried before one more character is taken, so the shortest repetition wins. Each
    // turn passes through pat_match, which counts the step.
    if (const char* res = pat_match(ms, s, ep + 1)) return res;
    if (!pat_single(ms, s, p, ep)) return nullptr;
    s++;
  }
}

const char* pat_start_capture(PatState* ms, const char* s, const char* p, std::ptrdiff_t what) {
  const int level = ms->level;
  if (level >= kPatMaxCaptures) luaL_error(ms->L, "too many captures");
  // The capture is recorded before the rest is matched, because the rest may close it or refer
  // back to it. On failure the level drops again, so that another attempt starts from the same
  // captures.
  ms->capture[level].init = s;
  ms->capture[level].len = what;
  ms->level = level + 1;
  const char* res = pat_match(ms, s, p);
  if (!res) ms->level--;
  return res;
}

const char* pat_end_capture(PatState* ms, const char* s, const char* p) {
  const int l = pat_capture_to_close(ms);
  ms->capture[l].len = s - ms->capture[l].init;
  const char* res = pat_match(ms, s, p);
  // Reopened, since backtracking may close this capture further on.
  if (!res) ms->capture[l].len = kCapUnfinished;
  return res;
}

const char* pat_match_capture(PatState* ms, const char* s, int l) {
  l = pat_check_capture(ms, l);
  // A position capture's mark becomes a huge unsigned length here, so a reference back to one
  // never matches.
  const auto len = static_cast<std::size_t>(ms->capture[l].len);
  if (static_cast<std::size_t>(ms->src_end - s) >= len && std::memcmp(ms->capture[l].init, s, len) == 0)
    return s + len;
  return nullptr;
}

// Matches the pattern from `p` at `s` and gives the end of the match, or null. What can be done
// without backtracking loops in place; captures and repetitions call back in for the whole rest of
// the pattern, so their answer is final.
const char* pat_match(PatState* ms, const char* s, const char* p) {
  // 200 nested calls are allowed and the next one is the error; this keeps a pattern from
  // exhausting the C stack. The single exit below gives the level back.
  if (ms->matchdepth-- == 0) luaL_error(ms->L, "pattern too complex");
  for (;;) {  // the loop stands for the tail calls
    pat_tick(ms);
    if (p == ms->p_end) break;
    // Set when the item is a single character class, handled after the switch. The other cases
    // either `continue` with the pattern advanced or leave the loop with `s` as the answer.
    bool literal = false;
    switch (*p) {
      case '(':
        if (*(p + 1) == ')') s = pat_start_capture(ms, s, p + 2, kCapPosition);
        else s = pat_start_capture(ms, s, p + 1, kCapUnfinished);
        break;
      case ')': s = pat_end_capture(ms, s, p + 1); break;
      case '$':
        // "$" is an anchor only as the last character; in "a$b" it stands for itself.
        if (p + 1 != ms->p_end) {
          literal = true;
          break;
        }
        s = s == ms->src_end ? s : nullptr;
        break;
      case kPatEsc:
        switch (*(p + 1)) {
          case 'b':
            s = pat_balance(ms, s, p + 2);
            if (s) {
              // Skips the four characters of "%bxy".
              p += 4;
              continue;
            }
            break;
          case 'f': {
            p += 2;
            if (*p != '[') luaL_error(ms->L, "missing '[' after '%%f' in pattern");
            const char* ep = pat_class_end(ms, p);
            // The boundary is taken from the whole text, not from where the search began, so a
            // find starting mid-word sees the letter before it. Past either end a NUL stands in:
            // "%f[%w]" matches at the start of "the".
            const char previous = s == ms->src_init ? '\0' : *(s - 1);
            const char current = s < ms->src_end ? *s : '\0';
            if (!pat_match_bracket(pat_uchar(previous), p, ep - 1) && pat_match_bracket(pat_uchar(current), p, ep - 1)) {
              p = ep;
              continue;
            }
            s = nullptr;
            break;
          }
          case '0': case '1': case '2': case '3': case '4':
          case '5': case '6': case '7': case '8': case '9':
            s = pat_match_capture(ms, s, pat_uchar(*(p + 1)));
            if (s) {
              p += 2;
              continue;
            }
            break;
          default: literal = true; break;
        }
        break;
      default: literal = true; break;
    }
    if (!literal) break;
    // A single character class, with its repetition if any.
    const char* ep = pat_class_end(ms, p);
    if (!pat_single(ms, s, p, ep)) {
      // Zero repetitions are accepted, so the pattern moves on without taking text; with "+" or no
      // sign the match fails.
      if (*ep == '*' || *ep == '?' || *ep == '-') {  // accepts no repetition
        p = ep + 1;
        continue;
      }
      s = nullptr;
      break;
    }
    switch (*ep) {
      case '?': {
        // The character is taken first, and left out only if the rest fails after it.
        if (const char* res = pat_match(ms, s + 1, ep + 1)) {
          s = res;
          break;
        }
        p = ep + 1;
        continue;
      }
      case '+': s = pat_max_expand(ms, s + 1, p, ep); break;  // one already matched
      case '*': s = pat_max_expand(ms, s, p, ep); break;
      case '-': s = pat_min_expand(ms, s, p, ep); break;
      default:
        // No recursion here, so a long run of plain characters does not use up the nesting limit.
        s++;
        p = ep;
        continue;
    }
    break;
  }
  ms->matchdepth++;
  return s;
}

// The first place of `s2` in `s1`, or null.
const char* pat_memfind(PatState* ms, const char* s1, std::size_t l1, const char* s2, std::size_t l2) {
  if (l2 == 0) return s1;
  if (l2 > l1) return nullptr;
  l2--;  // the first character is found by memchr
  // `l1` becomes the number of places where a match can begin: for 3 characters in a text of 7 it
  // is 7 - 2 = 5. memchr stays within those, so the memcmp that follows cannot read past the text.
  l1 = l1 - l2;
  const char* init;
  while (l1 > 0 && (init = static_cast<const char*>(std::memchr(s1, *s2, l1))) != nullptr) {
    pat_tick(ms);
    init++;
    if (std::memcmp(init, s2 + 1, l2) == 0) return init - 1;
    l1 -= static_cast<std::size_t>(init - s1);
    s1 = init;
  }
  return nullptr;
}

// Capture i's length, its start in `cap`; a position capture pushes its
// number and gives kCapPosition. With no capture, i = 0 is the whole match.
std::ptrdiff_t pat_get_capture(PatState* ms, int i, const char* s, const char* e, const char** cap) {
  if (i >= ms->level) {
    // With no capture in the pattern, "%1" means the whole match, while "%2" is this error.
    if (i != 0) luaL_error(ms->L, "invalid capture index %%%d", i + 1);
    *cap = s;
    return e - s;
  }
  const std::ptrdiff_t capl = ms->capture[i].len;
  *cap = ms->capture[i].init;
  // Reached when a pattern such as "(a" matches to its end with the capture still open.
  if (capl == kCapUnfinished) luaL_error(ms->L, "unfinished capture");
  else if (capl == kCapPosition) lua_pushinteger(ms->L, (ms->capture[i].init - ms->src_init) + 1);
  return capl;
}

void pat_push_capture(PatState* ms, int i, const char* s, const char* e) {
  const char* cap;
  const std::ptrdiff_t l = pat_get_capture(ms, i, s, e, &cap);
  if (l != kCapPosition) lua_pushlstring(ms->L, cap, static_cast<std::size_t>(l));
}

int pat_push_captures(PatState* ms, const char* s, const char* e) {
  // find passes a null `s`, so without captures it adds nothing to its two positions; match passes
  // the real start and gets the whole match.
  const int nlevels = (ms->level == 0 && s) ? 1 : ms->level;
  luaL_checkstack(ms->L, nlevels, "too many captures");
  for (int i = 0; i < nlevels; i++) pat_push_capture(ms, i, s, e);
  return nlevels;
}

// Whether the pattern has no special character (a NUL inside it included).
bool pat_no_specials(const char* p, std::size_t l) {
  std::size_t upto = 0;
  do {
    // strpbrk stops at a NUL, so each stretch between NUL bytes is searched in turn.
    if (std::strpbrk(p + upto, kPatSpecials)) return false;
    upto += std::strlen(p + upto) + 1;  // there may be more after a NUL
  } while (upto <= l);
  return true;
}

void pat_prepare(PatState* ms, lua_State* L, const char* s, std::size_t ls, const char* p, std::size_t lp) {
  ms->L = L;
  ms->matchdepth = kPatMaxCalls;
  ms->src_init = s;
  ms->src_end = s + ls;
  ms->p_end = p + lp;
  ms->level = 0;
  ms->steps = 0;
}

// A string position from 1 (negative: from the end) as an index from 1.
std::size_t pat_position(lua_Integer pos, std::size_t len) {
  if (pos > 0) return static_cast<std::size_t>(pos);
  if (pos == 0) return 1;
  if (pos < -static_cast<lua_Integer>(len)) return 1;
  // Unsigned wrap-around does the subtraction: for a length of 5, -1 gives 5 and -5 gives 1.
  return len + static_cast<std::size_t>(pos) + 1;
}

int pat_find_aux(lua_State* L, bool find) {
  std::size_t ls, lp;
  const char* s = luaL_checklstring(L, 1, &ls);
  const char* p = luaL_checklstring(L, 2, &lp);
  const std::size_t init = pat_position(luaL_optinteger(L, 3, 1), ls) - 1;
  // A start just past the last character is kept, since an empty pattern matches there; one
  // further on ends here, before a pointer outside the string is formed.
  if (init > ls) {
    lua_pushnil(L);
    return 1;
  }
  PatState ms;
  // Only find takes the plain search, when its fourth argument is true or the pattern has nothing
  // special; match always runs the matcher.
  if (find && (lua_toboolean(L, 4) || pat_no_specials(p, lp))) {
    pat_prepare(&ms, L, s, ls, p, lp);
    if (const char* s2 = pat_memfind(&ms, s + init, ls - init, p, lp)) {
      lua_pushinteger(L, (s2 - s) + 1);
      // The end is inclusive, so an empty text found at position 1 gives 1 and 0.
      lua_pushinteger(L, static_cast<lua_Integer>((s2 - s) + lp));
      return 2;
    }
  } else {
    const char* s1 = s + init;
    const bool anchor = *p == '^';
    if (anchor) {
      p++;
      lp--;
    }
    pat_prepare(&ms, L, s, ls, p, lp);
    // The body runs once even when no text is left, and again at the end of the text, so empty
    // matches there are found. An anchored pattern gets a single try.
    do {
      ms.level = 0;
      if (const char* res = pat_match(&ms, s1, p)) {
        if (find) {
          lua_pushinteger(L, (s1 - s) + 1);
          lua_pushinteger(L, res - s);
          return pat_push_captures(&ms, nullptr, nullptr) + 2;
        }
        return pat_push_captures(&ms, s1, res);
      }
    } while (s1++ < ms.src_end && !anchor);
  }
  lua_pushnil(L);
  return 1;
}

extern "C" int pat_find(lua_State* L) { return pat_find_aux(L, true); }
extern "C" int pat_match_fn(lua_State* L) { return pat_find_aux(L, false); }

// The iterator's state: where the next search starts (an offset, so that a
// start past the end needs no pointer out of the string) and the end of the
// last match.
struct PatGmatch {
  std::size_t src;
  const char* p;
  const char* lastmatch;
  PatState ms;
};

extern "C" int pat_gmatch_aux(lua_State* L) {
  auto* gm = static_cast<PatGmatch*>(lua_touserdata(L, lua_upvalueindex(3)));
  // The iterator may be called from another coroutine than the one that made it, and values and
  // errors belong to the caller's state.
  gm->ms.L = L;
  const std::size_t length = static_cast<std::size_t>(gm->ms.src_end - gm->ms.src_init);
  for (std::size_t at = gm->src; at <= length; at++) {
    const char* src = gm->ms.src_init + at;
    gm->ms.level = 0;
    const char* e = pat_match(&gm->ms, src, gm->p);
    // Refuses an empty match where the last one ended, without which the iteration would not
    // advance. "a*" over "ba" gives "" at the start, then "a", then ends.
    if (e && e != gm->lastmatch) {
      gm->src = static_cast<std::size_t>(e - gm->ms.src_init);
      gm->lastmatch = e;
      return pat_push_captures(&gm->ms, src, e);
    }
  }
  // Past the end, so further calls find nothing either.
  gm->src = length + 1;
  return 0;
}

extern "C" int pat_gmatch(lua_State* L) {
  std::size_t ls, lp;
  const char* s = luaL_checklstring(L, 1, &ls);
  const char* p = luaL_checklstring(L, 2, &lp);
  std::size_t init = pat_position(luaL_optinteger(L, 3, 1), ls) - 1;
  // Dropping the optional start leaves the two strings and the userdata below as the closure's
  // three upvalues; the saved pointers depend on those strings staying alive.
  lua_settop(L, 2);  // the strings stay with the closure
  auto* gm = static_cast<PatGmatch*>(lua_newuserdatauv(L, sizeof(PatGmatch), 0));
  if (init > ls) init = ls + 1;  // starts after the end
  pat_prepare(&gm->ms, L, s, ls, p, lp);
  gm->src = init;
  gm->p = p;
  gm->lastmatch = nullptr;
  lua_pushcclosure(L, pat_gmatch_aux, 3);
  return 1;
}

void pat_add_s(PatState* ms, luaL_Buffer* b, const char* s, const char* e) {
  std::size_t l;
  lua_State* L = ms->L;
  const char* news = lua_tolstring(L, 3, &l);
  const char* p;
  while ((p = static_cast<const char*>(std::memchr(news, kPatEsc, l))) != nullptr) {
    luaL_addlstring(b, news, static_cast<std::size_t>(p - news));
    p++;  // past the escape
    // A "%" at the very end of the replacement reads the string's final NUL here and falls through
    // to the error.
    if (*p == kPatEsc) {
      luaL_addchar(b, *p);
    } else if (*p == '0') {
      luaL_addlstring(b, s, static_cast<std::size_t>(e - s));
    } else if (std::isdigit(pat_uchar(*p))) {
      const char* cap;
      const std::ptrdiff_t resl = pat_get_capture(ms, *p - '1', s, e, &cap);
      // The position was pushed as a number by pat_get_capture, and luaL_addvalue takes it off the
      // stack.
      if (resl == kCapPosition) luaL_addvalue(b);
      else luaL_addlstring(b, cap, static_cast<std::size_t>(resl));
    } else {
      luaL_error(L, "invalid use of '%c' in replacement string", kPatEsc);
    }
    l -= static_cast<std::size_t>(p + 1 - news);
    news = p + 1;
  }
  luaL_addlstring(b, news, l);
}

// Adds the replacement of one match; false when the match stays as it is.
bool pat_add_value(PatState* ms, luaL_Buffer* b, const char* s, const char* e, int tr) {
  lua_State* L = ms->L;
  switch (tr) {
    case LUA_TFUNCTION: {
      // The arguments are reached by absolute index, since the buffer may keep a value of its own
      // above them on the stack.
      lua_pushvalue(L, 3);
      const int n = pat_push_captures(ms, s, e);
      lua_call(L, n, 1);
      break;
    }
    case LUA_TTABLE:
      // The first capture is the key, or the whole match without captures. The lookup below
      // honours __index.
      pat_push_capture(ms, 0, s, e);
      lua_gettable(L, 3);
      break;
    default:
      pat_add_s(ms, b, s, e);
      return true;
  }
  if (!lua_toboolean(L, -1)) {  // nil or false: the original text
    lua_pop(L, 1);
    luaL_addlstring(b, s, static_cast<std::size_t>(e - s));
    return false;
  }
  if (!lua_isstring(L, -1)) luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
  luaL_addvalue(b);
  return true;
}

extern "C" int pat_gsub(lua_State* L) {
  std::size_t srcl, lp;
  const char* src = luaL_checklstring(L, 1, &srcl);
  const char* p = luaL_checklstring(L, 2, &lp);
  const char* lastmatch = nullptr;
  const int tr = lua_type(L, 3);
  // By default the limit is one match for each character and one more at the end, which no search
  // can exceed.
  const lua_Integer max_s = luaL_optinteger(L, 4, static_cast<lua_Integer>(srcl) + 1);
  const bool anchor = *p == '^';
  lua_Integer n = 0;
  bool changed = false;
  PatState ms;
  luaL_Buffer b;
  luaL_argexpected(L, tr == LUA_TNUMBER || tr == LUA_TSTRING || tr == LUA_TFUNCTION || tr == LUA_TTABLE, 3,
                   "string/function/table");
  luaL_buffinit(L, &b);
  if (anchor) {
    p++;
    lp--;
  }
  pat_prepare(&ms, L, src, srcl, p, lp);
  while (n < max_s) {
    ms.level = 0;
    const char* e = pat_match(&ms, src, p);
    // After a match ending here, an empty one at the same place is refused and the next character
    // is copied instead. So "%w*" replaced by "x" in "abc" gives "x" and one match, not two.
    if (e && e != lastmatch) {
      n++;
      changed = pat_add_value(&ms, &b, src, e, tr) || changed;
      src = lastmatch = e;
    } else if (src < ms.src_end) {
      luaL_addchar(&b, *src++);
    } else {
      break;
    }
    if (anchor) break;
  }
  // When no match was replaced, the original string is returned, though `n` still counts the
  // matches whose replacement was nil or false.
  if (!changed) {
    lua_pushvalue(L, 1);
  } else {
    luaL_addlstring(&b, src, static_cast<std::size_t>(ms.src_end - src));
    luaL_pushresult(&b);
  }
  lua_pushinteger(L, n);
  return 2;
}

}  // namespace

void push_pattern_functions(lua_State* L) {
  static constexpr luaL_Reg kPatterns[] = {
      {"find", pat_find}, {"match", pat_match_fn}, {"gmatch", pat_gmatch}, {"gsub", pat_gsub}, {nullptr, nullptr}};
  luaL_newlib(L, kPatterns);
}

}  // namespace quillora::lua
