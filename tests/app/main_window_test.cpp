// The window as the user meets it: layout, caption, fonts, start-up text, and
// the conversion behind the 转换 button and Ctrl+Enter.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <memory>
#include <string>

#include "app/box_text.h"
#include "app/main_window.h"
#include "app/window_layout.h"
#include "engine/pipeline.h"
#include "engine/sample.h"
#include "engine/scratch.h"

// Lets std::string serve as a QTest data column, as PasteKeepsText_data uses it for the expected
// bytes.
Q_DECLARE_METATYPE(std::string)

using namespace Qt::StringLiterals;

namespace {

// Reads a fixture from the directory the build names in C2E_GOLDEN_DIR and returns its raw bytes,
// so CR LF pairs stay as stored; a missing file stops the whole run through qFatal instead of
// failing one row.
QByteArray ReadGolden(const QString& name) {
  QFile file(QStringLiteral(C2E_GOLDEN_DIR) + u'/' + name);
  if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(name));
  return file.readAll();
}

// Decodes UTF-8 and folds each CR LF pair into LF, the form setPlainText and typed lines use; a
// lone CR is left as it is.
QString FromCrLf(QByteArrayView utf8) {
  return QString::fromUtf8(utf8).replace(u"\r\n"_s, u"\n"_s);
}

// What a box shows, in the engine's form; independent of the window's own
// conversion so that a fault there shows up here.
QByteArray ToCrLf(const QPlainTextEdit& box) {
  return box.toPlainText().replace(u'\n', u"\r\n"_s).toUtf8();
}

}  // namespace

// Every slot runs against a fresh window built in init() and destroyed in cleanup(), so no
// conversion, menu or edit carries over from one slot to the next.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // The scratch buffers are made first because the window is constructed with a reference to them;
  // waiting for exposure gives the geometry, focus and key tests a mapped window, and the QVERIFY
  // fails here if any control is not found under its object name.
  void init() {
    scratch_ = std::make_unique<c2e::ScratchBuffers>();
    window_ = std::make_unique<c2e::app::MainWindow>(*scratch_);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    d1_ = window_->findChild<QPlainTextEdit*>(u"d1"_s);
    d2_ = window_->findChild<QPlainTextEdit*>(u"d2"_s);
    button_ = window_->findChild<QPushButton*>(u"转换钮"_s);
    QVERIFY(d1_ && d2_ && button_);
  }

  // The window goes before the scratch buffers, the reverse of construction, so it never outlives
  // the buffers it was given.
  void cleanup() {
    window_.reset();
    scratch_.reset();
  }

  // Rectangles are in the window's client coordinates: d1 spans x 8 to 456, the button 464 to 528
  // and d2 536 to 984, leaving an 8-pixel gap between neighbours.
  void Controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("d1") << u"d1"_s << QRect(8, 8, 448, 360);
    QTest::newRow("转换钮") << u"转换钮"_s << QRect(464, 16, 64, 328);
    QTest::newRow("d2") << u"d2"_s << QRect(536, 8, 448, 360);
  }

  // The parent check makes sure each control sits directly on the window, so its geometry is
  // measured against the client area and not against some inner widget.
  void Controls() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    auto* control = window_->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget(), window_.get());
    QCOMPARE(control->geometry(), geometry);
    QVERIFY(control->isVisible());
  }

  // Only d1 is checked as editable; both boxes must keep long lines unwrapped so each source line
  // stays one visual line.
  void ButtonAndBoxes() {
    QCOMPARE(button_->text(), u"转换"_s);
    QVERIFY(!d1_->isReadOnly());
    for (QPlainTextEdit* box : {d1_, d2_})
      QCOMPARE(box->lineWrapMode(), QPlainTextEdit::NoWrap);
  }

  // The caption is a fixed head ending in three spaces, then a credit that must start with a
  // non-blank and name both c2e and the build's C2E_VERSION.
  void Caption() {
    const QString caption = window_->windowTitle();
    const QString head = u"Vornix\u201420171031   "_s;
    QVERIFY2(caption.startsWith(head), qPrintable(caption));
    const QString credit = caption.mid(head.size());
    QVERIFY(!credit.isEmpty() && !credit.front().isSpace());
    QVERIFY(credit.contains(u"c2e"_s));
    QVERIFY(credit.contains(QStringLiteral(C2E_VERSION)));
  }

  void WindowGeometry() {
    // The frame, when there is one, is part of the 1005 x 402: the offscreen
    // platform draws a 2-pixel one unless configured not to, and CTest runs
    // this test both ways, naming the margin it expects.
    QCOMPARE(window_->pos(), QPoint(50, 50));
    // frameGeometry includes any frame, so this holds with or without one.
    QCOMPARE(window_->frameGeometry(), QRect(50, 50, 1005, 402));
    // With a margin m the client area shrinks by m on every side; for m = 2 it is QRect(52, 52,
    // 1001, 398).
    if (qEnvironmentVariableIsSet("C2E_TEST_FRAME_MARGIN")) {
      const int m = qEnvironmentVariableIntValue("C2E_TEST_FRAME_MARGIN");
      QCOMPARE(window_->geometry(), QRect(50 + m, 50 + m, 1005 - 2 * m, 402 - 2 * m));
    }
    // Minimum and maximum equal to the current size fix the window, so the resize to 640 x 300
    // must change neither the size nor the frame.
    const QSize client = window_->size();
    QCOMPARE(window_->minimumSize(), client);
    QCOMPARE(window_->maximumSize(), client);
    window_->resize(640, 300);
    QCOMPARE(window_->size(), client);
    QCOMPARE(window_->frameGeometry(), QRect(50, 50, 1005, 402));
  }

  void Fonts_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("d1") << u"d1"_s;
    QTest::newRow("d2") << u"d2"_s;
  }

  // Both boxes must carry the family name exactly as requested and 8 points.
  void Fonts() {
    QFETCH(QString, name);
    const QFont font = window_->findChild<QPlainTextEdit*>(name)->font();
    QCOMPARE(font.family(), u"微软雅黑"_s);
    QCOMPARE(font.pointSize(), 8);
  }

  // d1 starts with the sample, compared after turning its LF blocks back into CR LF; d2 starts
  // with no text at all.
  void StartUpText() {
    QCOMPARE(ToCrLf(*d1_),
             QByteArray(c2e::kSampleSource.data(),
                        static_cast<qsizetype>(c2e::kSampleSource.size())));
    QVERIFY(d2_->document()->isEmpty());
  }

  // A trigger of 0 means a mouse click on the button, with box and modifiers unused; otherwise it
  // is a key code sent to the named box. Any row with Shift expects the full conversion's golden
  // file, and keypad Enter carries KeypadModifier as a real keypad key would.
  void ConvertsTheSample_data() {
    QTest::addColumn<int>("trigger");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("golden_name");
    QTest::newRow("click") << 0 << QString() << 0 << u"sample.e"_s;
    QTest::newRow("Ctrl+Return in d1")
        << int(Qt::Key_Return) << u"d1"_s << int(Qt::ControlModifier) << u"sample.e"_s;
    QTest::newRow("Ctrl+Return in d2")
        << int(Qt::Key_Return) << u"d2"_s << int(Qt::ControlModifier) << u"sample.e"_s;
    QTest::newRow("Ctrl+Enter (keypad) in d1")
        << int(Qt::Key_Enter) << u"d1"_s
        << int(Qt::ControlModifier | Qt::KeypadModifier) << u"sample.e"_s;
    QTest::newRow("Ctrl+Shift+Return in d1, full")
        << int(Qt::Key_Return) << u"d1"_s << int(Qt::ControlModifier | Qt::ShiftModifier)
        << u"full/sample.e"_s;
    QTest::newRow("Ctrl+Shift+Enter (keypad) in d2, full")
        << int(Qt::Key_Enter) << u"d2"_s
        << int(Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier)
        << u"full/sample.e"_s;
  }

  // Each row converts the start-up sample once and compares d2 with its golden file.
  void ConvertsTheSample() {
    QFETCH(int, trigger);
    QFETCH(QString, box);
    QFETCH(int, modifiers);
    QFETCH(QString, golden_name);
    const QByteArray golden = ReadGolden(golden_name);
    if (golden_name == u"sample.e"_s) {
      QCOMPARE(golden.count("\r\n"), 22);
      QCOMPARE(golden.split('\n').at(7), QByteArray(".局部变量 bug1,小数型\r"));
    }

    // Taken before the trigger, so a shortcut that also typed a line break into d1 is caught
    // below.
    const QByteArray source_before = ToCrLf(*d1_);
    if (trigger == 0) {
      QTest::mouseClick(button_, Qt::LeftButton);
    } else {
      // Key shortcuts reach the focused box only in an active window, so the test waits for
      // activation before giving focus and sending the key.
      window_->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(window_.get()));
      auto* target = window_->findChild<QPlainTextEdit*>(box);
      target->setFocus();
      QTest::keyClick(target, Qt::Key(trigger), Qt::KeyboardModifiers(modifiers));
    }
    QCOMPARE(ToCrLf(*d2_), golden);
    QCOMPARE(ToCrLf(*d1_), source_before);  // the shortcut typed nothing
  }

  // A right-click on the button offers both conversions; each converts the
  // sample as its keys do.
  void ButtonMenuOffersBothConversions_data() {
    // Item is the index in the menu's action list: 0 is the plain conversion, 1 the full one.
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("golden_name");
    QTest::newRow("转换") << 0 << u"sample.e"_s;
    QTest::newRow("完整转换") << 1 << u"full/sample.e"_s;
  }

  void ButtonMenuOffersBothConversions() {
    QFETCH(int, item);
    QFETCH(QString, golden_name);
    QStringList offered;
    // The menu runs its own event loop; it is read and chosen from in there.
    QTimer::singleShot(0, this, [&] {
      // If no popup is active the callback returns at once, leaving offered empty so the
      // comparison below fails.
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      for (QAction* action : menu->actions()) offered << action->text();
      QAction* chosen = menu->actions().value(item);
      // The menu is closed before the action fires, so the conversion runs with the popup gone.
      menu->close();
      if (chosen) chosen->trigger();
    });
    const QPoint middle = button_->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, middle, button_->mapToGlobal(middle));
    QCoreApplication::sendEvent(button_, &event);
    QCOMPARE(offered, QStringList({u"转换"_s, u"完整转换"_s}));
    QCOMPARE(ToCrLf(*d2_), ReadGolden(golden_name));
  }

  // The full conversion is found from the window itself: the button's
  // tooltip names both conversions and their ways.
  void ButtonTipNamesBothConversions() {
    // The tooltip must be exactly kButtonTip as the window converts engine text, and it must name
    // both shortcuts, the right-click and the full conversion.
    const QString tip = button_->toolTip();
    QCOMPARE(tip, c2e::app::FromEngineText(c2e::app::kButtonTip));
    for (const QString& way : {u"Ctrl+Enter"_s, u"Ctrl+Shift+Enter"_s, u"右键"_s, u"完整转换"_s})
      QVERIFY2(tip.contains(way), qPrintable(way));
  }

  // d2's context menu: the box's own entries, then both conversions, each
  // converting as its keys do.
  void D2MenuOffersBothConversions_data() {
    // from_end counts back from the end of d2's menu: 2 selects 转换 and 1 selects 完整转换.
    QTest::addColumn<int>("from_end");
    QTest::addColumn<QString>("golden_name");
    QTest::newRow("转换") << 2 << u"sample.e"_s;
    QTest::newRow("完整转换") << 1 << u"full/sample.e"_s;
  }

  void D2MenuOffersBothConversions() {
    QFETCH(int, from_end);
    QFETCH(QString, golden_name);
    // The event goes to the viewport, where QPlainTextEdit takes its mouse input.
    const QPoint at = d2_->viewport()->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, d2_->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(d2_->viewport(), &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    const QList<QAction*> actions = menu->actions();
    QVERIFY(actions.size() > 3);
    // A separator three from the end keeps the box's own entries apart from the two conversions.
    QVERIFY(actions[actions.size() - 3]->isSeparator());
    QCOMPARE(actions[actions.size() - 2]->text(), u"转换"_s);
    QCOMPARE(actions[actions.size() - 1]->text(), u"完整转换"_s);
    QAction* chosen = actions[actions.size() - from_end];
    menu->close();
    chosen->trigger();
    QCOMPARE(ToCrLf(*d2_), ReadGolden(golden_name));
  }

  // After a conversion d2's tooltip says which one wrote it, until d2 is
  // edited; the caption stays as it was.
  void ResultTipNamesTheConversion() {
    // The caption is saved so the end can check that neither conversion changes it.
    const QString caption = window_->windowTitle();
    QVERIFY(d2_->toolTip().isEmpty());
    QTest::mouseClick(button_, Qt::LeftButton);
    QCOMPARE(d2_->toolTip(),
             c2e::app::FromEngineText(c2e::app::ResultTip(c2e::app::ConversionKind::kDefault)));
    // On a line without a mark of its own, resting the mouse shows it.
    const QPoint first_line(20, d2_->fontMetrics().height() / 2 + 2);
    QHelpEvent help(QEvent::ToolTip, first_line, d2_->viewport()->mapToGlobal(first_line));
    QCoreApplication::sendEvent(d2_->viewport(), &help);
    QCOMPARE(QToolTip::text(), d2_->toolTip());
    QToolTip::hideText();
    // ConvertFull is called directly, so the tip must switch to the full conversion's text
    // whatever triggered it.
    window_->ConvertFull();
    QCOMPARE(d2_->toolTip(),
             c2e::app::FromEngineText(c2e::app::ResultTip(c2e::app::ConversionKind::kFull)));
    QCOMPARE(window_->windowTitle(), caption);
    d2_->setFocus();
    // One typed space edits d2, which must clear the result tip.
    QTest::keyClick(d2_, Qt::Key_Space);
    QVERIFY(d2_->toolTip().isEmpty());
  }

  // Converting the same d1 twice must give identical bytes, and those bytes must match the golden
  // file.
  void SecondClickGivesTheSame() {
    QTest::mouseClick(button_, Qt::LeftButton);
    const QByteArray first = ToCrLf(*d2_);
    QTest::mouseClick(button_, Qt::LeftButton);
    QCOMPARE(ToCrLf(*d2_), first);
    QCOMPARE(first, ReadGolden(u"sample.e"_s));
  }

  void EmptySourceGivesEmptyResult() {
    // d2 is filled first, so an empty result must visibly replace old text rather than leave it.
    d2_->setPlainText(u"left over"_s);
    d1_->clear();
    QTest::mouseClick(button_, Qt::LeftButton);
    QVERIFY(d2_->document()->isEmpty());
  }

  // fixture is a base name: the source is read from .c and the expected result from .e.
  void TypedSourceConvertsAsCrLf_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("typed");
    QTest::newRow("scale.c typed line by line") << u"scale"_s << true;
    QTest::newRow("sample.c set with LF") << u"sample"_s << false;
  }

  // The box is filled either key by key, with Return between lines, or with LF text in one call;
  // both must read back as the fixture's CR LF bytes before converting.
  void TypedSourceConvertsAsCrLf() {
    QFETCH(QString, fixture);
    QFETCH(bool, typed);
    const QByteArray source = ReadGolden(fixture + u".c"_s);
    // The fixture must hold line breaks, or the CR LF handling would go untested.
    QVERIFY(source.contains("\r\n"));
    d1_->clear();
    if (typed) {
      d1_->setFocus();
      const QStringList lines = FromCrLf(source).split(u'\n');
      for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) QTest::keyClick(d1_, Qt::Key_Return);
        QTest::keyClicks(d1_, lines[i]);
      }
    } else {
      d1_->setPlainText(FromCrLf(source));
    }
    QCOMPARE(ToCrLf(*d1_), source);

    QTest::mouseClick(button_, Qt::LeftButton);
    // The expected result comes from ConvertSource on its own scratch buffers, with header and
    // body joined, and must also equal the golden file.
    c2e::ScratchBuffers scratch;
    const c2e::ConvertedSource expected = c2e::ConvertSource(
        std::string_view(source.constData(), static_cast<std::size_t>(source.size())),
        scratch);
    const std::string expected_text = expected.header + expected.body;
    QCOMPARE(ToCrLf(*d2_),
             QByteArray(expected_text.data(), static_cast<qsizetype>(expected_text.size())));
    QCOMPARE(ToCrLf(*d2_), ReadGolden(fixture + u".e"_s));
  }

  // An empty markdown or html string means that format is not offered; expected holds the exact
  // bytes ReadBoxText must return, with the LF in the blanks row becoming CR LF.
  void PasteKeepsText_data() {
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("html");
    QTest::addColumn<std::string>("expected");
    const std::string code = "#include <math.h>\r\np = a * b * c; /* __x__ */";
    QTest::newRow("markdown offered first")
        << QString::fromStdString(code) << QString::fromStdString(code)
        << QString() << code;
    QTest::newRow("html beside plain")
        << u"a[0] = 1;"_s << QString() << u"<b>a[0]</b> = <i>1</i>;"_s
        << std::string("a[0] = 1;");
    QTest::newRow("blanks kept")
        << u"\u3000\u3000x\u00A0= 1; \u3000\t\nend;  "_s << QString() << QString()
        << std::string("\u3000\u3000x\u00A0= 1; \u3000\t\r\nend;  ");
    QTest::newRow("CR LF text")
        << u"a;\r\nb;\r\n"_s << QString() << QString() << std::string("a;\r\nb;\r\n");
  }

  void PasteKeepsText() {
    QFETCH(QString, plain);
    QFETCH(QString, markdown);
    QFETCH(QString, html);
    QFETCH(std::string, expected);
    // setMimeData hands the object to the clipboard, which owns it from then on.
    auto* mime = new QMimeData;
    // Formats are offered in the order they are set; markdown goes first, as
    // some editors offer it.
    if (!markdown.isEmpty()) mime->setData(u"text/markdown"_s, markdown.toUtf8());
    if (!html.isEmpty()) mime->setHtml(html);
    mime->setText(plain);
    QGuiApplication::clipboard()->setMimeData(mime);
    d1_->clear();
    d1_->setFocus();
    // paste() goes through the box's own paste handling, and the result is read with the window's
    // ReadBoxText to test that conversion.
    d1_->paste();
    QCOMPARE(QByteArray::fromStdString(c2e::app::ReadBoxText(*d1_)),
             QByteArray::fromStdString(expected));
  }

 private:
  // Declared before window_ to match construction order; cleanup() resets both explicitly in
  // reverse.
  std::unique_ptr<c2e::ScratchBuffers> scratch_;
  std::unique_ptr<c2e::app::MainWindow> window_;
  // The three control pointers are owned by the window and valid only between init() and
  // cleanup().
  QPlainTextEdit* d1_ = nullptr;
  QPlainTextEdit* d2_ = nullptr;
  QPushButton* button_ = nullptr;
};

// QTEST_MAIN creates the QApplication that the widgets need.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
