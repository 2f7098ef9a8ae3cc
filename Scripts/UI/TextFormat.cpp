/*
 * Turns numbers into interface text. F2() and MinutesSeconds() use printf formats, while
 * Shortest() takes the digits from std::to_chars and lays them out itself.
 */
#include "Scripts/UI/TextFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>

namespace ms::fmt {

std::string F2(float v) {
  char buf[64];
  double d = static_cast<double>(v);
  // Negative zero compares equal to 0, so this assignment drops its sign.
  if (d == 0) d = 0;  // no "-0.00"
  std::snprintf(buf, sizeof buf, "%.2f", d);
  // Small negatives still round to "-0.00", for example -0.004.
  if (std::string(buf) == "-0.00") return "0.00";
  return buf;
}

std::string Shortest(float v) {
  // NaN and infinity have no exponent part, which the parsing below needs.
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  if (v == 0) return "0";
  // The shortest digits that read back to v, then laid out as fixed point for exponents
  // -4..14 and as "dE+XX" beyond.
  char buf[64];
  // For 1234.5 this gives "1.2345e+03", hence digits "12345" and ex 3.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string sci(buf, r.ptr);
  bool neg = sci[0] == '-';
  if (neg) sci.erase(0, 1);
  auto e = sci.find('e');
  int ex = std::atoi(sci.c_str() + e + 1);
  std::string digits;
  for (size_t i = 0; i < e; ++i)
    if (sci[i] != '.') digits += sci[i];
  std::string out;
  if (ex >= -4 && ex < 15) {
    if (ex >= 0) {
      // Takes ex + 1 digits before the point: "1234" and then "5". Short digit strings are padded
      // with zeros, so 2e6 becomes "2000000".
      std::string intPart = digits.substr(0, std::min<size_t>(digits.size(), ex + 1));
      while (static_cast<int>(intPart.size()) < ex + 1) intPart += '0';
      std::string frac = digits.size() > static_cast<size_t>(ex + 1) ? digits.substr(ex + 1) : "";
      out = frac.empty() ? intPart : intPart + "." + frac;
    } else {
      // 0.05 has digits "5" and ex -2, so one zero goes in between.
      out = "0." + std::string(static_cast<size_t>(-ex - 1), '0') + digits;
    }
  } else {
    std::string mant = digits.substr(0, 1);
    if (digits.size() > 1) mant += "." + digits.substr(1);
    char eb[16];
    std::snprintf(eb, sizeof eb, "E%c%02d", ex < 0 ? '-' : '+', std::abs(ex));
    out = mant + eb;
  }
  return neg ? "-" + out : out;
}

std::string MinutesSeconds(int totalSeconds) {
  // Negative times read "00:00"; minutes may outgrow two digits, as 6000 gives "100:00".
  if (totalSeconds < 0) totalSeconds = 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d", totalSeconds / 60, totalSeconds % 60);
  return buf;
}

}  // namespace ms::fmt
