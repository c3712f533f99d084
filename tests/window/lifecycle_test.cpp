// The run of the window around its data file: what FormCreate shows from the saved inputs, what
// FormDestroy and the session's save request save, what an error at either end leaves behind, and
// the application title that captions every report.
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <array>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "calc/errors.h"
#include "storage/saved_inputs.h"
#include "tests/window/qt_test_support.h"
#include "ui/Unit1.h"
#include "ui/controls.h"
#include "ui/report_error.h"

using vomb::Amount;

namespace {

using Bytes = std::vector<char>;

Bytes ReadFile(const QString& path) {
    std::ifstream file(path.toStdString(), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteFile(const QString& path, const Bytes& bytes) {
    std::ofstream file(path.toStdString(), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A data file's bytes from its twelve slots.
Bytes DataFile(const std::array<std::int64_t, 12>& counts) {
    vomb::SavedInputs record;
    for (std::size_t i = 0; i < counts.size(); ++i) record.SetSlot(i, Amount(counts[i]));
    return Bytes(record.bytes.begin(), record.bytes.end());
}

std::array<std::int64_t, 12> Slots(const Bytes& bytes) {
    vomb::SavedInputs record;
    std::copy(bytes.begin(), bytes.end(), record.bytes.begin());
    std::array<std::int64_t, 12> counts{};
    for (std::size_t i = 0; i < counts.size(); ++i) counts[i] = record.Slot(i).count();
    return counts;
}

// Another process that holds the file at `path` under a read lease, as a file server does for its
// clients: an open for writing then fails with EWOULDBLOCK until the holder lets go (or the
// system's lease-break time runs out).
class LeaseHolder {
  public:
    explicit LeaseHolder(const QString& path) {
        const std::string name = path.toStdString();
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            ::signal(SIGIO, SIG_IGN);  // the request to let go, which this holder ignores
            const int fd = ::open(name.c_str(), O_RDONLY);
            const char held = fd >= 0 && ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0 ? 1 : 0;
            if (::write(ready[1], &held, 1) != 1) ::_exit(1);
            char end = 0;
            while (::read(release[0], &end, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char held = 0;
        holding_ = pid_ > 0 && ::read(ready[0], &held, 1) == 1 && held == 1;
        ::close(ready[0]);
    }
    ~LeaseHolder() { LetGo(); }
    LeaseHolder(const LeaseHolder&) = delete;
    LeaseHolder& operator=(const LeaseHolder&) = delete;

    bool holding() const { return holding_; }

    void LetGo() {
        if (release_ >= 0) ::close(release_);
        release_ = -1;
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool holding_ = false;
};

// The slots hold pribil, np, mb, (reserved), nds, vicheti, scpf, ncpf, esv, c1p, c2p, c3p.
constexpr std::int64_t kReservedPattern = 0x0102030405060708;

}  // namespace

class LifecycleTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        QVERIFY(dir_.isValid());
        program_ = dir_.filePath(QStringLiteral("vomb"));
        data_ = dir_.filePath(QStringLiteral("vomb.dat"));
        QFile::remove(data_);
        form_ = std::make_unique<TForm1>(program_);
        Form1 = form_.get();
    }

    void cleanup() {
        Form1 = nullptr;
        form_.reset();
    }

    // Without a complete data file the fields keep the layout's texts and nothing is calculated:
    // a mark in a result field survives FormCreate.
    void nothingLoadedWithoutACompleteFile_data() {
        QTest::addColumn<int>("size");  // -1: no file at all
        QTest::newRow("no file") << -1;
        QTest::newRow("empty") << 0;
        QTest::newRow("95 bytes") << 95;
        QTest::newRow("40 bytes") << 40;
    }

    void nothingLoadedWithoutACompleteFile() {
        QFETCH(int, size);
        if (size >= 0) {
            Bytes bytes = DataFile({12345000, 240000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
            bytes.resize(static_cast<std::size_t>(size));
            WriteFile(data_, bytes);
        }
        form_->npr->Write(QStringLiteral("mark"));
        form_->FormCreate();
        for (const auto* input : form_->Inputs()) QCOMPARE(input->text(), QStringLiteral("0,00"));
        QCOMPARE(form_->npr->text(), QStringLiteral("mark"));
    }

    // Loaded amounts go through the fields' normalisation, and the calculation reads the texts
    // as they then stand: mb 1,2345 shows 1,23, and 1,23 % of 1234,50 is 15,18 (1,2345 % would
    // give 15,24). The same normalised text is what the end of the run saves.
    void loadedInputsAreNormalisedCalculatedAndSavedBack() {
        WriteFile(data_,
                  DataFile({12345000, 240000, 12345, kReservedPattern, 0, 0, 0, 0, 0, 0, 0, 0}));
        form_->FormCreate();
        QCOMPARE(form_->pribil->text(), QStringLiteral("1234,50"));
        QCOMPARE(form_->np->text(), QStringLiteral("24,00"));
        QCOMPARE(form_->mb->text(), QStringLiteral("1,23"));
        QCOMPARE(form_->npr->text(), QStringLiteral("296,28"));
        QCOMPARE(form_->mbr->text(), QStringLiteral("15,18"));
        QCOMPARE(form_->inp->text(), QStringLiteral("24,00"));

        form_->FormDestroy();
        const std::array<std::int64_t, 12> expected = {
            12345000, 240000, 12300, kReservedPattern, 0, 0, 0, 0, 0, 0, 0, 0};
        QCOMPARE(Slots(ReadFile(data_)), expected);
    }

    // A data file that another program holds all through the start's wait: the window starts
    // with the layout's texts, and the end of the run leaves the file as it was unless the user
    // typed into a field (the holder has let go by then).
    void heldFileIsKeptUnlessTheUserTypes_data() {
        QTest::addColumn<bool>("typed");
        QTest::newRow("closed untouched") << false;
        QTest::newRow("typed") << true;
    }

    void heldFileIsKeptUnlessTheUserTypes() {
        QFETCH(bool, typed);
        std::ifstream break_time("/proc/sys/fs/lease-break-time");
        int seconds = 0;
        if (break_time >> seconds && seconds < 3) QSKIP("leases here are broken within the wait");
        const Bytes saved =
            DataFile({12345000, 240000, 0, kReservedPattern, 0, 0, 0, 0, 0, 0, 0, 0});
        WriteFile(data_, saved);
        LeaseHolder holder(data_);
        QVERIFY(holder.holding());
        form_->FormCreate();
        holder.LetGo();
        for (const auto* input : form_->Inputs()) QCOMPARE(input->text(), QStringLiteral("0,00"));

        if (typed) {
            form_->pribil->selectAll();
            QTest::keyClicks(form_->pribil, QStringLiteral("7"));
        }
        form_->FormDestroy();
        if (!typed) {
            QCOMPARE(ReadFile(data_), saved);
            return;
        }
        const Bytes now = ReadFile(data_);
        QCOMPARE(now.size(), std::size_t{96});
        QCOMPARE(Slots(now)[0], vomb::TextToAmount(form_->pribil->text().toStdString()).count());
        QVERIFY(Slots(now)[0] != 0);
        QCOMPARE(Slots(now)[3], std::int64_t{0});  // nothing was read into the reserved slot
    }

    // The end of a first run creates the file with the eleven amounts shown and zero in slot 3.
    void firstRunSavesWhatTheFieldsShow() {
        form_->FormCreate();
        form_->pribil->Write(QStringLiteral("1000000"));
        form_->c3p->Write(QStringLiteral("3,6"));
        form_->FormDestroy();
        const Bytes saved = ReadFile(data_);
        QCOMPARE(saved.size(), std::size_t{96});
        const std::array<std::int64_t, 12> expected = {10000000000, 0, 0, 0, 0, 0,
                                                       0,           0, 0, 0, 0, 36000};
        QCOMPARE(Slots(saved), expected);
    }

    // An error in the calculation at start leaves the loaded texts in the fields and the results
    // as they were.
    void errorAtCreateKeepsFilledFieldsAndResults() {
        WriteFile(data_, DataFile({5000000000000000000, 2000000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        QVERIFY_THROWS_EXCEPTION(vomb::EInvalidOp, form_->FormCreate());
        QCOMPARE(form_->pribil->text(), QStringLiteral("500000000000000,00"));
        QCOMPARE(form_->np->text(), QStringLiteral("200,00"));
        for (const auto* result : form_->Results())
            QCOMPARE(result->text(), QStringLiteral("0,00"));
    }

    // A text that is no amount at the end: reported with its final ".", nothing saved, the data
    // file byte for byte as it was.
    void invalidTextAtShutdownSavesNothing() {
        const Bytes before =
            DataFile({10000, 20000, 30000, kReservedPattern, 0, 0, 0, 0, 0, 0, 0, 0});
        WriteFile(data_, before);
        form_->FormCreate();
        form_->pribil->Write(QStringLiteral("5"));
        form_->vicheti->Write(QStringLiteral("abc"));
        QCOMPARE(form_->vicheti->text(), QStringLiteral("abc,00"));

        vomb::test::BoxAnswerer answerer;
        vomb::ui::Guarded(form_.get(), [this] { form_->FormDestroy(); });
        QCOMPARE(answerer.count, 1);
        QCOMPARE(answerer.text, QStringLiteral("'abc,00' is not a valid floating point value."));
        QCOMPARE(answerer.title, QStringLiteral("lifecycle_test"));
        QCOMPARE(answerer.icon, QMessageBox::Critical);
        QCOMPARE(ReadFile(data_), before);
    }

    // The session manager's save request saves what the fields hold, slot 3 carried, while the
    // run goes on. A text that is no amount then means no save and no report (a box would hold up
    // the logout); the end of the run still reports it.
    void sessionSaveRequestSavesQuietly() {
        WriteFile(data_, DataFile({10000, 0, 0, kReservedPattern, 0, 0, 0, 0, 0, 0, 0, 0}));
        form_->FormCreate();
        form_->pribil->Write(QStringLiteral("4321"));
        form_->c1p->Write(QStringLiteral("28"));
        vomb::test::BoxAnswerer answerer;
        form_->SaveForSession();
        const Bytes saved = DataFile({43210000, 0, 0, kReservedPattern, 0, 0, 0, 0, 0, 280000, 0, 0});
        QCOMPARE(ReadFile(data_), saved);

        form_->pribil->Write(QStringLiteral("5"));
        form_->vicheti->Write(QStringLiteral("abc"));
        form_->SaveForSession();
        QCOMPARE(answerer.count, 0);
        QCOMPARE(ReadFile(data_), saved);

        vomb::ui::Guarded(form_.get(), [this] { form_->FormDestroy(); });
        QCOMPARE(answerer.count, 1);
        QCOMPARE(ReadFile(data_), saved);
    }

    void applicationTitle_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("upper case") << "/usr/bin/TAXES"
                                    << "Taxes";
        QTest::newRow("first dot, not the last") << "/opt/my.apps/Calc.Old.exe"
                                                 << "Calc";
        QTest::newRow("one letter") << "/bin/x"
                                    << "x";
        QTest::newRow("first letter kept as it is") << "/home/u/vOMB.bin"
                                                    << "vomb";
        QTest::newRow("cyrillic") << QString::fromUtf8("/opt/НАЛОГИ.exe")
                                  << QString::fromUtf8("Налоги");
    }

    void applicationTitle() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(vomb::ui::ApplicationTitleFor(path), title);
    }

  private:
    QTemporaryDir dir_;
    QString program_;
    QString data_;
    std::unique_ptr<TForm1> form_;
};

QTEST_MAIN(LifecycleTest)
#include "lifecycle_test.moc"
