#pragma once
// WidgetObserver: what the widgets tell whoever mirrors the screen for
// people who cannot see the grid (the browser's accessible layer): a list
// or an answer field opening, its highlight or its text changing, and its
// closing with the answer. The widgets' part of the run's listener: front
// ends implement RunListener (run/run_listener.h), never this alone.
#include <string>
#include <vector>

namespace dozovu {

class WidgetObserver {
 public:
  virtual ~WidgetObserver() = default;
  // A choice list shows `entries` (CP437, as drawn), `selected` (1-based)
  // highlighted; `left`, `top` and `width` as ChoiceList::choose was given
  // them (1-based screen column and row, width in columns).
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
