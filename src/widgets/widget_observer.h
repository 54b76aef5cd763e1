#pragma once
// What the widgets tell whoever mirrors the screen for people who cannot
// see the grid (the browser's accessible layer): a list or an answer field
// opening, its highlight or its text changing, and its closing with the
// answer. An observer only takes notes.
#include <string>
#include <vector>

namespace dozovu {

class WidgetObserver {
 public:
  virtual ~WidgetObserver() = default;
  // A choice list shows `entries` (CP437, as drawn), `selected` (1-based)
  // highlighted; entry i at row top + i - 1 from column left, `width`
  // columns wide (1-based, as ChoiceList::choose has them).
  virtual void listOpened(int /*left*/, int /*top*/, int /*width*/,
                          const std::vector<std::string>& /*entries*/, int /*selected*/) {}
  virtual void selectionMoved(int /*selected*/) {}
  // An answer field waits for typing.
  virtual void fieldOpened() {}
  // The typed answer is now `text` (CP437), the whole of it.
  virtual void fieldChanged(const std::string& /*text*/) {}
  // The list or the field has its answer.
  virtual void widgetClosed() {}
};

}  // namespace dozovu
