// c2e-gui: the window that converts one C function into E text.
#include <QApplication>

#include "app/main_window.h"
#include "engine/scratch.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("c2e"));
  QApplication::setApplicationVersion(QStringLiteral(C2E_VERSION));

  int status = 0;
  {
    // The buffers live exactly as long as the window that converts with
    // them: created before it is shown, released once the event loop ends.
    c2e::ScratchBuffers scratch;
    c2e::app::MainWindow window(scratch);
    window.show();
    status = QApplication::exec();
  }
  return status;
}
