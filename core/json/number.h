#pragma once
// The text forms of numbers in JSON: shortest decimal digits that read back to
// the same value, positional within a fixed exponent window, exponent form with
// an explicit sign outside it ("500.0", "0.00001", "1.5e-6", "1e+16").
#include <cstdint>
#include <string>

namespace quillora {

// Appends a 64-bit value: positional when the decimal exponent E of its
// shortest digits satisfies -5 <= E <= 15, exponent form otherwise; a value
// that is not finite is written as null.
void append_json_f64(std::string& out, double value);

// Appends a 32-bit value with its own shortest digits (at most 9), positional
// when -6 <= E <= 12; not finite gives null.
void append_json_f32(std::string& out, float value);

void append_json_u64(std::string& out, uint64_t value);
void append_json_i64(std::string& out, int64_t value);

// The forms above as a text of their own.
std::string json_f64_text(double value);

}  // namespace quillora
