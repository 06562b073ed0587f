#pragma once
// The errors of a script run and their wording in the run's language: the
// structured error a failed call or chunk leaves, the sentences of the
// conversion errors, the French translation of the interpreter's commonest
// messages, and the number texts that every message uses.
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "base/lang_text.h"
#include "core/common/text.h"

namespace quillora::lua {

enum class ErrorKind : std::uint8_t {
  Syntax,      // the compiler's message
  Runtime,     // an error raised by Lua code or by the interpreter, traceback appended
  Memory,      // the interpreter's allocator refused memory
  Argument,    // a host function's argument could not be converted (position, cause)
  Conversion,  // a script value that cannot become the kind a host function needs
  Host,        // a failure worded by the program's own code
  Internal,    // a failure of the binding layer itself, in English
};

// One error of a run. An `Argument` error's cause is either a `Conversion`
// (from, to, detail) or a `Host` text (`text`), as `cause` says. `callback`
// marks an error that left a host function: its wording adds the traceback.
struct ScriptError {
  ErrorKind kind = ErrorKind::Host;
  std::string text;
  std::int32_t position = 0;
  ErrorKind cause = ErrorKind::Conversion;
  std::string from, to, detail;
  bool callback = false;
  std::string traceback;
};

ScriptError host_error(std::string text);
ScriptError conversion_error(std::string from, std::string to, std::string detail = {});
ScriptError argument_error(std::int32_t position, ScriptError cause);

// The introduction of a failed run: "le script s'est arrêté sur une erreur : " /
// "the script stopped on an error: ".
std::string_view error_introduction(Lang lang);
std::string error_to_message(const ScriptError& error, Lang lang);
std::string translate_error_text(std::string_view text, Lang lang);
// A refusal of coroutine.resume ("cannot resume dead coroutine", …) in the
// language, for the refusals given back as values; the text is static.
std::string_view resume_refusal(std::string_view en, Lang lang);
// The wording of a caught error: the message without its leading introduction
// and, for an error that left a host function, without the traceback.
std::string caught_error_text(const ScriptError& error, Lang lang);
std::string type_name_en(std::string_view name);
std::string type_name_fr(std::string_view name);

std::string stopped_message(Lang lang);
std::string memory_message(Lang lang);         // "script arrêté : plus de 1 Go de mémoire"
std::string caught_memory_message(Lang lang);  // "mémoire insuffisante (plus de 1 Go)"
std::string output_limit_message(Lang lang);   // "script arrêté : plus de 8 Mo de sortie"
// "script arrêté : plus de {} Mo dans un fichier", the cap in MB.
std::string file_limit_message(std::size_t cap_bytes, Lang lang);
// "script arrêté : plus de {} Mo écrits dans des fichiers en tout".
std::string files_total_limit_message(std::size_t cap_bytes, Lang lang);
// "script arrêté : plus de {} fichiers créés" / "script stopped: more than {} files created".
std::string files_created_message(std::size_t cap, Lang lang);

// Number texts of messages. The plain form: the fewest digits that read back,
// never an exponent, "-0", "NaN", "inf", "-inf". The whole form: whole values
// below 10^15 in magnitude as integers ("0" for -0), others plain.
std::string plain_number(double value);
std::string whole_number(double value);
// A float within 1e-9 of a whole number that fits 64 bits, written as that
// number; others in the plain form. Used for printed and dialog values.
std::string near_whole_number(double value);
// The interpreter's own text of a float ("%.14g", ".0" after whole values).
std::string lua_float_text(double value);

// The bytes read as UTF-8, each invalid sequence replaced by U+FFFD.
std::string string_text(std::string_view bytes);

// A message in the language, French first, with its values in place.
template <class... Args>
std::string bilingual(Lang lang, TextPair text, Args&&... args) {
  return fmt::format(fmt::runtime(text.in(lang)), std::forward<Args>(args)...);
}

}  // namespace quillora::lua
