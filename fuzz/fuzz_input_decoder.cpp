// What the terminal sends, taken apart: the same bytes in one read, one byte per read and split
// at random points with random gaps below the escape delay give the same keys, pastes and
// answers. And whatever the bytes, none of a report's inside becomes a key: the same bytes as the
// parameters of a report, or as the text of an answer string, give no key at all.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "terminal/terminal_keys.h"

namespace {

struct Result {
  std::vector<KeyCode> keys;
  std::vector<std::string> pastes;
  termkeys::PaletteReply palette;
};

constexpr int64_t kLongAfter = 100000;  // every held byte is decided by then

// Decodes the bytes as the pieces given (each length) arrive, gaps[i] ms after the one before.
Result Decode(const std::string& bytes, const std::vector<size_t>& lengths,
              const std::vector<int>& gaps) {
  termkeys::InputDecoder d({});
  Result r;
  int64_t now = 0;
  size_t at = 0;
  for (size_t i = 0; i < lengths.size(); ++i) {
    now += gaps[i];
    d.Feed(std::string_view(bytes).substr(at, lengths[i]), now);
    at += lengths[i];
    d.Decode(now, r.keys);
  }
  d.Decode(now + kLongAfter, r.keys);
  for (KeyCode k : r.keys)
    if (k == termkeys::kPaste) r.pastes.push_back(d.TakePaste());
  r.palette = d.Palette();
  return r;
}

bool Same(const Result& a, const Result& b) {
  return a.keys == b.keys && a.pastes == b.pastes && a.palette.found == b.palette.found &&
         a.palette.rgb == b.palette.rgb && a.palette.ended == b.palette.ended;
}

void ExpectSameHoweverSplit(const std::string& bytes, std::mt19937& random, const Result* want) {
  const int most = termkeys::InputDecoder::Settings{}.escapeDelayMs - 1;
  Result whole = Decode(bytes, {bytes.size()}, {0});
  if (want != nullptr && !Same(whole, *want)) __builtin_trap();
  std::vector<size_t> lengths;
  std::vector<int> gaps;
  std::uniform_int_distribution<int> gap(0, most);
  for (size_t i = 0; i < bytes.size(); ++i) {
    lengths.push_back(1);
    gaps.push_back(gap(random));
  }
  if (!Same(Decode(bytes, lengths, gaps), whole)) __builtin_trap();
  lengths.clear();
  gaps.clear();
  std::uniform_int_distribution<size_t> piece(1, 24);
  for (size_t left = bytes.size(); left > 0;) {
    size_t n = std::min(left, piece(random));
    lengths.push_back(n);
    gaps.push_back(gap(random));
    left -= n;
  }
  if (!Same(Decode(bytes, lengths, gaps), whole)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::mt19937 random(data[0]);
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  ExpectSameHoweverSplit(bytes, random, nullptr);

  // The bytes as a report's parameters, of any length: no key, however split.
  std::string report = "\x1b[?";
  for (char c : bytes) report += "0123456789;"[static_cast<unsigned char>(c) % 11];
  report += 'c';
  Result none;
  none.palette.ended = true;  // a DA1 answer, however long
  ExpectSameHoweverSplit(report, random, &none);

  // The bytes as an answer string's text, ended in one of the ways terminals end it; a key typed
  // after it is the one key.
  std::string answer = "\x1b]2;";
  for (char c : bytes) {
    unsigned char b = static_cast<unsigned char>(c);
    answer += static_cast<char>(b < 0x20 || b == 0x7F ? ' ' + (b & 0x1F) : b);
  }
  static const char* const kEnds[] = {"\a", "\x1b\\", "\x1b"};
  answer += kEnds[data[0] % 3];
  answer += "x";
  Result x;
  x.keys = {key::ForCharacter('x')};
  ExpectSameHoweverSplit(answer, random, &x);
  return 0;
}
