// Prints how long the window takes to appear and to convert, on whatever
// platform QT_QPA_PLATFORM names (offscreen for comparable figures).
//
//   QT_QPA_PLATFORM=offscreen app_figures
//   start-up to window shown: 41.2 ms (main() to exposed, platform offscreen)
//   click, sample: median 2.01 ms, ...
//   full conversion, 1 MiB source: median ...
// With --start-up-only it quits once the window is shown, so that timing the
// whole process (e.g. with /usr/bin/time) adds loading and exit to the figure.
// It asserts nothing: the figures are read, compared across changes, and
// quoted; a slow machine must not fail a build.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "engine/pipeline.h"
#include "engine/sample.h"
#include "engine/scratch.h"

using namespace Qt::StringLiterals;

namespace {

double Milliseconds(const QElapsedTimer& timer) {
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The body of the sample repeated inside one function until the whole text
// reaches `bytes`, LF line breaks as in a box.
QString MakeLargeSource(qsizetype bytes) {
  QString sample = QString::fromUtf8(c2e::kSampleSource.data(),
                                     static_cast<qsizetype>(c2e::kSampleSource.size()));
  sample.replace(u"\r\n"_s, u"\n"_s);
  const qsizetype open = sample.indexOf(u'{') + 2;
  const qsizetype close = sample.lastIndexOf(u'}');
  const QString head = sample.left(open);
  const QString body = sample.mid(open, close - open);
  QString source = head;
  while (source.toUtf8().size() + body.toUtf8().size() < bytes) source += body;
  source += u'}';
  return source;
}

void PrintClicks(const char* what, QPushButton* button, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    times.push_back(Milliseconds(timer));
  }
  std::sort(times.begin(), times.end());
  std::printf("%s: median %.2f ms, min %.2f ms, max %.2f ms (%d clicks)\n", what,
              times[times.size() / 2], times.front(), times.back(), runs);
}

}  // namespace

int main(int argc, char* argv[]) {
  QElapsedTimer since_main;
  since_main.start();
  QApplication application(argc, argv);
  c2e::ScratchBuffers scratch;
  c2e::app::MainWindow window(scratch);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  std::printf("start-up to window shown: %.1f ms (main() to exposed, platform %s)\n",
              Milliseconds(since_main), qPrintable(QGuiApplication::platformName()));
  if (QCoreApplication::arguments().contains(u"--start-up-only"_s)) return 0;

  auto* d1 = window.findChild<QPlainTextEdit*>(u"d1"_s);
  auto* d2 = window.findChild<QPlainTextEdit*>(u"d2"_s);
  auto* button = window.findChild<QPushButton*>(u"转换钮"_s);
  PrintClicks("click, sample", button, 50);

  const QString large = MakeLargeSource(1 << 20);
  auto* mime = new QMimeData;
  mime->setText(large);
  QGuiApplication::clipboard()->setMimeData(mime);
  d1->clear();
  QElapsedTimer paste_timer;
  paste_timer.start();
  d1->paste();
  std::printf("paste of %lld bytes (UTF-8) into d1: %.1f ms\n",
              static_cast<long long>(large.toUtf8().size()), Milliseconds(paste_timer));
  PrintClicks("click, 1 MiB source", button, 5);
  // The full conversion of the same text, from its action to d2 filled and
  // the lines it kept as C marked.
  std::vector<double> full_times;
  for (int i = 0; i < 5; ++i) {
    QElapsedTimer timer;
    timer.start();
    window.ConvertFull();
    QCoreApplication::processEvents();
    full_times.push_back(Milliseconds(timer));
  }
  std::sort(full_times.begin(), full_times.end());
  std::printf("full conversion, 1 MiB source: median %.2f ms, min %.2f ms, max %.2f ms (5 runs)\n",
              full_times[full_times.size() / 2], full_times.front(), full_times.back());

  // The same conversion without the window, to show what the boxes add.
  const QByteArray utf8 = large.toUtf8().replace("\n", "\r\n");
  QElapsedTimer engine_timer;
  engine_timer.start();
  const c2e::ConvertedSource result = c2e::ConvertSource(
      std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), scratch);
  std::printf("engine alone, 1 MiB source: %.1f ms (%zu bytes out)\n",
              Milliseconds(engine_timer), result.header.size() + result.body.size());
  std::printf("1 MiB result: %lld lines, %lld characters in d2\n",
              static_cast<long long>(d2->blockCount()),
              static_cast<long long>(d2->document()->characterCount()));
  return 0;
}
