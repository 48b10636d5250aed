/*
 * Runs the share command as a chain of gates: a service address, accepted settings, then a memory
 * probe, and only after these the posting window. Showing that window starts the work: the picture
 * is flattened, written to a file, read back, encoded and handed to the web view as a POST
 * request. The answer arrives later through loadFinished, which sets the final title and cursor.
 * The chosen duration and background must be stored in the window before it is shown, because its
 * show event reads them.
 */
#include "ui/dialogs/dialog_post.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "app/web_services.h"
#include "engine/document/manga_document.h"
#include "engine/support/clock.h"
#include "engine/support/file_bytes.h"
#include "l10n/uitext.h"
#include "platform/wait_cursor.h"
#include "ui/dialogs/flat_save_image.h"
#include "ui/dialogs/ok_cancel_buttons.h"
#include "ui/dialogs/web_service_requests.h"
#include "ui/kit/context_text.h"
#include "ui/kit/file_replace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWebPage>
#include <QWebView>

#include <cstdint>
#include <memory>
#include <new>
#include <optional>

namespace {

// Seconds, in the order of the combo items added in DialogPostParam: 3 minutes, 3 hours, 3 days
// and 33 days. The item index picks the entry, so both lists must change together.
constexpr int kDurations[] = {180, 10800, 259200, 2851200};
constexpr int kNoMemoryTextId = 16;   // general text
constexpr int kPostingTitleId = 20;   // general text
constexpr int kDoneTitleId = 21;      // general text
constexpr int kFailedToOpenId = 67;   // common text
constexpr int kFailedToSaveId = 3;    // document-window text
constexpr std::uint64_t kBytesPerPixelReserve = 16;

// The desktop folder when there is one, else the temporary folder.
QString defaultTemporaryFolder()
{
    // value(0) yields an empty string when the platform names no desktop, and a named folder need
    // not exist, so both are tested.
    const QString desktop = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation).value(0);
    return !desktop.isEmpty() && QDir(desktop).exists() ? desktop : QDir::tempPath();
}

// The whole file as it was when it was opened, or nothing when it cannot be
// read whole.
QByteArray readWholeFile(const QString& path)
{
    vorn::CPlainFile file;
    QByteArray bytes;
    // An empty array stands for failure, and postImage treats it so; a file with no bytes gives
    // the same result.
    if (!vorn::OpenPlainFile(file, path) || !vorn::ReadRestOfPlainFile(file, bytes))
        return QByteArray();
    return bytes;
}

} // namespace

// --- DialogPostParam ---------------------------------------------------------------------

DialogPostParam::DialogPostParam(QWidget* parent) : PlacedDialog(nullptr, parent)
{
    removeContextHelpButton(this);
    setWindowTitle(generalText(10));
    auto* layout = new QVBoxLayout(this);

    durationCombo = new QComboBox(this);
    for (int id : {12, 13, 14, 15})
        durationCombo->addItem(generalText(id));
    durationCombo->setCurrentIndex(0);
    auto* durationRow = new QHBoxLayout;
    durationRow->addWidget(new QLabel(generalText(11), this), 1);
    durationRow->addWidget(durationCombo, 2);
    layout->addLayout(durationRow);

    transparentCheck = new QCheckBox(generalText(17), this);
    layout->addWidget(transparentCheck);

    addOkCancelRow(this, layout);
}

int DialogPostParam::durationSeconds() const
{
    const int index = durationCombo->currentIndex();
    // A combo box without a current item reports -1, which must not reach the array.
    return index >= 0 && index < static_cast<int>(std::size(kDurations)) ? kDurations[index] : kDurations[0];
}

bool DialogPostParam::transparentBackground() const
{
    return transparentCheck->isChecked();
}

// --- DialogPost ------------------------------------------------------------------------------

DialogPost::DialogPost(vorn::CMangaDocument* posted, const QString& id, QWidget* parent)
    : PlacedDialog(nullptr, parent), temporaryFolder(defaultTemporaryFolder()), document(posted), installationId(id)
{
    removeContextHelpButton(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Created without a parent; the layout makes it a child of the dialog when it is added.
    view = new QWebView;
    layout->addWidget(view);
    setWindowTitle(generalText(kPostingTitleId));
    setCursor(Qt::WaitCursor);
    // No link navigates inside the view: each opens in the browser.
    view->page()->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    connect(view, &QWebView::linkClicked, this, &DialogPost::onLink);
    connect(view, &QWebView::loadFinished, this, &DialogPost::onPostDone);
}

DialogPost::~DialogPost()
{
    // Deletes the view while the dialog's own members still exist. A deleted child leaves its
    // parent's list, so the QObject destructor does not delete it a second time.
    delete view;
}

void DialogPost::warn(const QString& text)
{
    QMessageBox::warning(this, QString(), text, QMessageBox::Ok);
}

bool DialogPost::checkMemory()
{
    if (!document)
        return false;
    // The sides are widened to 64 bits before multiplying, so a large product does not overflow
    // int. A picture of 2000 by 3000 pixels asks for 96,000,000 bytes.
    const std::uint64_t bytes = static_cast<std::uint64_t>(document->width) *
                                static_cast<std::uint64_t>(document->height) * kBytesPerPixelReserve;
    // This is a probe, not a reservation: the block is freed on return. The nothrow form gives
    // null where plain new would throw.
    const std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[bytes]);
    if (block)
        return true;
    warn(generalText(kNoMemoryTextId));
    return false;
}

bool DialogPost::postImage(int durationSeconds)
{
    const QUrl endpoint = webServiceUrl(QStringLiteral("/p/?"));
    if (!document || !endpoint.isValid())
        return false;
    const QString path =
        temporaryFolder + QStringLiteral("/tobrelunix_tmp_") + QString::number(vorn::ElapsedMs()) + QStringLiteral(".png");

    // Taken down before a warning, and on every return.
    std::optional<vorn::CWaitCursorScope> wait(std::in_place);
    QImage picture;
    if (!flatSaveImage(*document, true, transparent, picture)) {
        wait.reset();
        // Nothing is loaded on this path, so onPostDone will not run to replace the constructor's
        // wait cursor.
        setCursor(Qt::ArrowCursor);
        warn(generalText(kNoMemoryTextId));
        return false;
    }
    // A file that was not written, or not read back whole, is never posted
    // as an empty picture.
    const bool saved = replaceFileWithImage(path, picture, "PNG");
    const QByteArray png = saved ? readWholeFile(path) : QByteArray();
    // The bytes are in memory by now, so the file goes whether writing and reading succeeded or
    // not.
    QFile::remove(path);
    if (png.isEmpty()) {
        wait.reset();
        setCursor(Qt::ArrowCursor);
        warn(UiText::documentWindow(AppContext::instance(), kFailedToSaveId) + QStringLiteral("\n\n") + path);
        return false;
    }
    // Base64 turns 3 bytes into 4 characters, so a PNG of 3,000,000 bytes adds 4,000,000 to the
    // body.
    const QByteArray body = postingRequestBody(png.toBase64(), durationSeconds, AppContext::instance()->locale(),
                                               installationId);
    // The load runs on after this call returns; true therefore says nothing about the service's
    // answer, which onPostDone reports.
    view->load(QNetworkRequest(endpoint), QNetworkAccessManager::PostOperation, body);
    return true;
}

void DialogPost::onLink(const QUrl& url)
{
    openInBrowser(url);
}

void DialogPost::onPostDone(bool ok)
{
    // A service that did not answer is not reported as done.
    setWindowTitle(ok ? generalText(kDoneTitleId) : UiText::common(AppContext::instance(), kFailedToOpenId));
    setCursor(Qt::ArrowCursor);
}

// Posting starts here and not in the constructor, since runImageSharing fills in duration and
// transparent between the two.
void DialogPost::showEvent(QShowEvent* event)
{
    PlacedDialog::showEvent(event);
    (void)postImage(duration);
}

void runImageSharing(vorn::CMangaDocument* document, const QString& installationId)
{
    if (webServiceAddress().isEmpty()) {
        showWebServiceUnavailable(nullptr);
        return;
    }
    DialogPostParam settings;
    if (settings.exec() != QDialog::Accepted)
        return;
    DialogPost post(document, installationId);
    post.duration = settings.durationSeconds();
    post.transparent = settings.transparentBackground();
    // Probed before exec, so a document that is too large brings up the warning without opening
    // the posting window.
    if (post.checkMemory())
        post.exec();
}
