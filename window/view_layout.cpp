#include "window/view_layout.h"

#include <algorithm>
#include <cmath>

#include "scope/canvas.h"
#include "window/font.h"
#include "window/labels_overlay.h"

namespace window {

namespace {

// The picture's size and multiple in a region `w` x `h`.
struct Fit {
  int w = 0, h = 0, multiple = 0;
};

Fit FitPicture(int w, int h) {
  const int k = std::min(w / scope::Width, h / scope::Height);
  if (k >= 1) {
    const int m = std::min(k, MaxMultiple);
    return {m * scope::Width, m * scope::Height, m};
  }
  // 4n x 5n keeps the aspect exactly (640 x 800 is 4 x 5 times 160).
  const int n = std::max(0, std::min(w / 4, h / 5));
  return {4 * n, 5 * n, 0};
}

int BoxWidth(std::size_t columns, int font) {
  return static_cast<int>(columns) * GlyphWidth * font + 2 * LabelMargin * font;
}
int BoxHeight(std::size_t rows, int font) {
  return static_cast<int>(rows) * GlyphHeight * font + 2 * LabelMargin * font;
}

std::size_t Longest(const std::vector<std::string>& lines) {
  std::size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  return longest;
}

// A line cut into pieces of at most `columns` characters, at the last two
// blanks that allow it (where the labels' columns part), else at the last
// blank (a word longer than that is split), each piece after the first
// indented by two blanks.
std::vector<std::string> Wrap(const std::string& line, std::size_t columns) {
  std::vector<std::string> pieces;
  std::string rest = line;
  std::size_t room = columns;
  const std::string indent = columns > 4 ? "  " : "";
  while (rest.size() > room) {
    std::size_t cut = rest.rfind("  ", room);
    if (cut == std::string::npos || cut == 0) cut = rest.rfind(' ', room);
    std::size_t next = cut;
    if (cut == std::string::npos || cut == 0) {
      cut = room;
      next = room;
    }
    while (cut > 0 && rest[cut - 1] == ' ') --cut;
    if (cut == 0) cut = next = room;
    pieces.push_back((pieces.empty() ? "" : indent) + rest.substr(0, cut));
    while (next < rest.size() && rest[next] == ' ') ++next;
    rest = rest.substr(next);
    room = columns - indent.size();
  }
  if (!rest.empty() || pieces.empty()) pieces.push_back((pieces.empty() ? "" : indent) + rest);
  return pieces;
}

}  // namespace

std::vector<std::size_t> DropOrder(std::size_t count) {
  std::vector<std::size_t> order;
  // control::LabelLines: the note, five oscillators, the colours, the keys'
  // help, the last line. Anything shorter is left out from the bottom.
  constexpr std::size_t Oscillators = 5, Colours = 6, Help = 7;
  if (count < Help + 1) {
    for (std::size_t i = count; i-- > 0;) order.push_back(i);
    return order;
  }
  for (std::size_t i = count - 1; i-- > Help;) order.push_back(i);
  order.push_back(Colours);
  order.push_back(count - 1);
  for (std::size_t i = Oscillators + 1; i-- > 0;) order.push_back(i);
  return order;
}

View LayOut(int width, int height, const std::vector<std::string>& labels) {
  View v;
  const Fit whole = FitPicture(width, height);
  v.multiple = whole.multiple;
  v.picture = {(width - whole.w) / 2, (height - whole.h) / 2, whole.w, whole.h};
  if (labels.empty()) return v;

  int font = std::clamp(std::min(width / scope::Width, height / scope::Height), 1, MaxMultiple);
  const std::size_t longest = Longest(labels);
  while (font > 1 && BoxWidth(longest, font) > width) --font;
  v.font = font;

  // A side panel where the window is wider than the picture needs.
  const int panel_w = BoxWidth(longest, font), panel_h = BoxHeight(labels.size(), font);
  if (width - whole.w >= panel_w && panel_h <= height) {
    const int x = (width - whole.w - panel_w) / 2;
    v.picture.x = x;
    v.labels = {x + whole.w, std::min(v.picture.y, height - panel_h), panel_w, panel_h};
    v.lines = labels;
    return v;
  }

  // A band below: the lines wrapped to the window's width, those that do not
  // fit in half its height left out.
  const int columns = (width - 2 * LabelMargin * font) / (GlyphWidth * font);
  if (columns < 1) return v;
  std::vector<std::vector<std::string>> wrapped;
  for (const std::string& line : labels) wrapped.push_back(Wrap(line, static_cast<std::size_t>(columns)));
  std::vector<bool> kept(labels.size(), true);
  const auto rows = [&] {
    std::size_t n = 0;
    for (std::size_t i = 0; i < wrapped.size(); ++i) n += kept[i] ? wrapped[i].size() : 0;
    return n;
  };
  for (std::size_t i : DropOrder(labels.size())) {
    if (rows() > 0 && BoxHeight(rows(), font) <= height / 2) break;
    kept[i] = false;
  }
  if (rows() == 0) return v;
  for (std::size_t i = 0; i < wrapped.size(); ++i)
    if (kept[i]) v.lines.insert(v.lines.end(), wrapped[i].begin(), wrapped[i].end());

  const int band_w = BoxWidth(Longest(v.lines), font), band_h = BoxHeight(v.lines.size(), font);
  const Fit above = FitPicture(width, height - band_h);
  const int top = (height - above.h - band_h) / 2;
  v.multiple = above.multiple;
  v.picture = {(width - above.w) / 2, top, above.w, above.h};
  v.labels = {std::clamp(v.picture.x, 0, width - band_w), top + above.h, band_w, band_h};
  return v;
}

void FirstSize(double scale, int screen_w, int screen_h, int& width, int& height) {
  int n = 0;  // the size is 4n x 5n
  if (scale >= 1) {
    n = 160 * std::clamp(static_cast<int>(scale), 1, MaxMultiple);
  } else if (scale > 0) {
    n = static_cast<int>(std::lround(160 * scale));
  } else if (screen_w <= 0 || screen_h <= 0) {
    n = 160;
  } else {
    const Fit fit = FitPicture(screen_w, screen_h - TitleAllowance);
    n = std::max(fit.w / 4, SmallestStep);
  }
  width = 4 * n;
  height = 5 * n;
}

}  // namespace window
