// The hitaki executable itself, as a person or a script starts it: without a display, and on the
// offscreen platform with a HEX file on its command line.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include "gui_fixture.h"
#include "settings_file.h"

namespace hitaki::test {

class ProgramTest : public QObject {
  Q_OBJECT

 private slots:
  void noDisplayExitsWithoutTouchingAnyFile();
  void commandLineRunOnOffscreenPlatformShowsTheListing();
  void helpAndVersionNeedNoWindow_data();
  void helpAndVersionNeedNoWindow();

 private:
  // A copy of the program in its own folder, so that its program folder is a fresh one.
  static QString CopyProgram(const Folder& folder) {
    const QString copy = QString::fromStdString(folder.path() + "hitaki");
    QFile::copy(QStringLiteral(HITAKI_GUI_EXE), copy);
    return copy;
  }
  // The environment without any display.
  static QProcessEnvironment WithoutDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      env.remove(QString::fromLatin1(name));
    return env;
  }
};

void ProgramTest::noDisplayExitsWithoutTouchingAnyFile() {
  Folder folder;
  Folder inputs;
  inputs.Write("TEST.HEX", Record(0, {0x3FFF}) + kEndRecord);
  QProcess program;
  program.setProcessEnvironment(WithoutDisplay());
  program.start(CopyProgram(folder), {QString::fromStdString(inputs.path() + "TEST.HEX")});
  QVERIFY(program.waitForFinished(60000));
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QCOMPARE(program.exitCode(), 1);
  QVERIFY(program.readAllStandardError().contains("no display"));
  const auto all = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
  QCOMPARE(QDir(QString::fromStdString(folder.path())).entryList(all), QStringList{"hitaki"});
  QCOMPARE(QDir(QString::fromStdString(inputs.path())).entryList(all), QStringList{"TEST.HEX"});
}

void ProgramTest::helpAndVersionNeedNoWindow_data() {
  QTest::addColumn<QString>("argument");
  QTest::addColumn<QString>("output");
  QTest::newRow("--help") << "--help" << "Usage: hitaki [FILE.HEX]\n";
  QTest::newRow("-h") << "-h" << "Usage: hitaki [FILE.HEX]\n";
  QTest::newRow("--version") << "--version" << "hitaki 2.57.45\n";
}

void ProgramTest::helpAndVersionNeedNoWindow() {
  // Without any display: the answer comes before a window is looked for, and no file is touched.
  QFETCH(QString, argument);
  QFETCH(QString, output);
  Folder folder;
  QProcess program;
  program.setProcessEnvironment(WithoutDisplay());
  program.start(CopyProgram(folder), {argument});
  QVERIFY(program.waitForFinished(60000));
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QCOMPARE(program.exitCode(), 0);
  QVERIFY(QString::fromUtf8(program.readAllStandardOutput()).startsWith(output));
  QCOMPARE(program.readAllStandardError(), QByteArray());
  const auto all = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
  QCOMPARE(QDir(QString::fromStdString(folder.path())).entryList(all), QStringList{"hitaki"});
}

void ProgramTest::commandLineRunOnOffscreenPlatformShowsTheListing() {
  // The platform comes as Qt's own option, which must not become part of the input path; the run
  // completes and the program stays for its own viewer of the listing (it ends when the viewer is
  // closed, which the window tests drive): nothing is handed to xdg-open (a stand-in on PATH).
  Folder folder;
  Folder inputs;
  Folder tools;
  inputs.Write("TEST.HEX", Record(0, {0x3FFF}) + kEndRecord);
  const std::string opened = tools.path() + "opened";
  tools.Write("xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + opened + "'\n");
  QFile::setPermissions(QString::fromStdString(tools.path() + "xdg-open"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QProcessEnvironment env = WithoutDisplay();
  env.insert(QStringLiteral("PATH"), QString::fromStdString(tools.path()));
  QProcess program;
  program.setProcessEnvironment(env);
  program.start(CopyProgram(folder),
                {"-platform", "offscreen", QString::fromStdString(inputs.path() + "TEST.HEX")});
  // The settings are saved, and hidden, just before the listing is shown.
  QTRY_VERIFY_WITH_TIMEOUT(IsHidden(folder.path(), "Disassembler.ini"), 60000);
  QVERIFY_THAT(inputs.Listing("Disassembler.asm"),
               HasSubstr("TITLE                       \"<" + inputs.path() + "TEST.HEX>\""));
  QCOMPARE(folder.Read("Disassembler.ini"), std::string("0\r\nPIC16F84\r\nLP\r\n"));
  QVERIFY(folder.Exists("INC.INC"));
  QVERIFY(!program.waitForFinished(1000));
  QCOMPARE(program.state(), QProcess::Running);
  program.kill();
  QVERIFY(program.waitForFinished(60000));
  QVERIFY(!tools.Exists("opened"));
}

}  // namespace hitaki::test

QTEST_GUILESS_MAIN(hitaki::test::ProgramTest)
#include "program_test.moc"
