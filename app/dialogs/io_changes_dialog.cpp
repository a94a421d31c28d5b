/*
 * Shows what a tag scan of the DCS server found and lets the user save a report or update the
 * simulation. Scan connects to the server and either records a failure or goes on to Fill. Fill
 * shows the server's counts, looks up the simulation's connections of lost and mismatched tags,
 * and leaves the message and the buttons to Judge. The entries found there are kept for OnPrint,
 * so the report and the lists agree. OnUpdate passes the server's tag lists to the executive and
 * then initializes the server again.
 */
#include "app/dialogs/io_changes_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "app/central_command.h"
#include "core/base/atomic_file.h"
#include "core/base/user_notice.h"

namespace tarvik {

namespace {

// Stands in for the connection of a tag that the simulation does not use, both in the lists and in
// the report.
constexpr const char* kNoConnections = "no existing connections";

// What printf's "%Ns" gives: the text right-aligned in `width` columns, or whole when longer.
void AppendRight(std::string& out, const std::string& text, size_t width)
{
    // A text of 5 characters in a width of 22 gets 17 blanks in front. The test also keeps the
    // unsigned subtraction from wrapping round for a longer text.
    if (text.size() < width)
        out.append(width - text.size(), ' ');
    out += text;
}

// Whether there are tags is passed separately and not read from entries. Without an owner the
// entries stay empty even when tags were lost, and the section then consists of its heading line
// alone.
void AppendSection(std::string& out, const std::vector<TagConnection>& entries, bool noTags, const char* noTagsLine)
{
    if (noTags) {
        out += noTagsLine;
        return;
    }
    out += "|--- Element Name ----| Parameter -|- Variable Name --|--- Process Item ---\n";
    // Points at the name in the row before, so only neighbours are compared. Rows of one element
    // must stand together for its name to be printed just once.
    const std::string* previous = nullptr;
    for (const TagConnection& entry : entries) {
        // "%22s %12s %18s %s\n" for an element's first line, " %34s %18s %s\n" after it.
        if (!previous || *previous != entry.elementName) {
            AppendRight(out, entry.elementName, 22);
            out += ' ';
            AppendRight(out, entry.parameter, 12);
        } else {
            // One blank and 34 columns make 35, the same as 22, a blank and 12 on a first line, so
            // the variable names line up on both kinds of line.
            out += ' ';
            AppendRight(out, entry.parameter, 34);
        }
        out += ' ';
        AppendRight(out, entry.variableName, 18);
        out += ' ';
        out += entry.processItem;
        out += '\n';
        previous = &entry.elementName;
    }
}

std::string ChooseReportPath(wxWindow* parent)
{
    return g_CentralCommand.ChooseFile(parent, "Tag changes (*.txt)|*.txt", "", true);
}

// Never null: SetReportPathChooser falls back to ChooseReportPath, and OnPrint can call it without
// a test.
ReportPathChooser g_reportPathChooser = &ChooseReportPath;

wxString Text(const std::string& text)
{
    return wxString::From8BitData(text.c_str());
}

} // namespace

std::string TagChangesReport(const std::vector<TagConnection>& lost, bool noLostTags,
                             const std::vector<TagConnection>& changed, bool noChangedTags)
{
    std::string out = "Lost Tags\n\n";
    AppendSection(out, lost, noLostTags, "  no lost tags\n\n\n");
    out += "\n\n\nChanged Tags\n\n";
    AppendSection(out, changed, noChangedTags, "  no changed tags\n\n\n");
    return out;
}

// Collects the connections of the tags in the order given. A tag whose look-ups all find nothing
// still gets a row, with kNoConnections in it, so it does not vanish from the lists or the report.
std::vector<TagConnection> ConnectionEntries(SimulationExecutive& executive, DCSIServer& server,
                                             const std::vector<std::string>& tags)
{
    std::vector<TagConnection> entries;
    entries.reserve(tags.size());
    std::vector<std::string> parameters;
    for (const std::string& tag : tags) {
        // A tag's parameters are its child items; a tag without any is connected by its own name.
        parameters.clear();
        if (Ptr<DCSIItem> item = server.FindItem(tag.c_str())) {
            // Children that are null or have no name are left out. If none remains, the tag is
            // treated like one without children.
            const int count = item->GetCount();
            for (int i = 0; i < count; ++i)
                if (DCSIItem* child = item->GetItem(i))
                    if (const char* name = child->GetName())
                        parameters.emplace_back(name);
        }
        // The single empty parameter makes the loop below run once. A tag with children "PV" and
        // "SP" is looked up twice, and one that the server does not know is looked up once by its
        // own name.
        if (parameters.empty())
            parameters.emplace_back();
        // Summed over all parameters, so the placeholder row appears only when not one of them is
        // connected.
        size_t found = 0;
        for (const std::string& parameter : parameters)
            found += executive.FindConnections(tag, parameter, entries);
        if (found == 0)
            entries.push_back({tag, kNoConnections, "", ""});
    }
    return entries;
}

// Returns the chooser that was in use, so that a caller can put it back; null selects the file
// dialog again.
ReportPathChooser SetReportPathChooser(ReportPathChooser chooser)
{
    ReportPathChooser previous = g_reportPathChooser;
    g_reportPathChooser = chooser ? chooser : &ChooseReportPath;
    return previous;
}

wxBEGIN_EVENT_TABLE(wxIOChangesDetectedDlg, wxDialog)
    EVT_BUTTON(XRCID("ID_IOCHANGESDETECTED_PRINT_BUTTON"), wxIOChangesDetectedDlg::OnPrint)
    EVT_BUTTON(XRCID("ID_IOCHANGESDETECTED_UPDATE_BUTTON"), wxIOChangesDetectedDlg::OnUpdate)
    EVT_CLOSE(wxIOChangesDetectedDlg::OnClose)
wxEND_EVENT_TABLE()

wxIOChangesDetectedDlg::wxIOChangesDetectedDlg(SimulationExecutive* owner, Ptr<DCSIServer> server, wxWindow* parent)
    : server_(std::move(server)), owner_(owner)
{
    wxXmlResource::Get()->LoadDialog(this, parent, "ID_IO_CHANGES_DETECTED_MAIN");
    newCount_ = XRCCTRL(*this, "ID_IOCHANGESDETECTED_NEW_TEXT", wxStaticText);
    lostCount_ = XRCCTRL(*this, "ID_IOCHANGESDETECTED_LOST_TEXT", wxStaticText);
    mismatchedCount_ = XRCCTRL(*this, "ID_IOCHANGESDETECTED_MISMATCHED_TEXT", wxStaticText);
    matchedCount_ = XRCCTRL(*this, "ID_IOCHANGESDETECTED_MATCHED_TEXT", wxStaticText);
    newList_ = XRCCTRL(*this, "ID_IOCHANGESDETECTED_NEW_LIST", wxListCtrl);
    lostList_ = XRCCTRL(*this, "ID_IOCHANGESDETECTED_LOST_LIST", wxListCtrl);
    mismatchedList_ = XRCCTRL(*this, "ID_IOCHANGESDETECTED_MISMATCHED_LIST", wxListCtrl);
    removeCheck_ = XRCCTRL(*this, "ID_IOCHANGESDETECTED_REMOVE_CHECK", wxCheckBox);
    printButton_ = XRCCTRL(*this, "ID_IOCHANGESDETECTED_PRINT_BUTTON", wxButton);
    updateButton_ = XRCCTRL(*this, "ID_IOCHANGESDETECTED_UPDATE_BUTTON", wxButton);
    // This button has the stock id wxID_CANCEL and no entry in the event table. wxDialog's own
    // handling of that id ends the dialog.
    exitButton_ = FindWindow(wxID_CANCEL);
    message_ = XRCCTRL(*this, "ID_IOCHANGESDETECTED_MESSAGE_TEXT", wxStaticText);
    if (!newCount_ || !lostCount_ || !mismatchedCount_ || !matchedCount_ || !newList_ || !lostList_ ||
        !mismatchedList_ || !removeCheck_ || !printButton_ || !updateButton_ || !exitButton_ || !message_)
        return;
    // New tags are listed by name alone, while the other two lists pair each tag with a
    // connection.
    newList_->AppendColumn("Tag", wxLIST_FORMAT_LEFT, 70);
    for (wxListCtrl* list : {lostList_, mismatchedList_}) {
        list->AppendColumn("Tag", wxLIST_FORMAT_LEFT, 70);
        list->AppendColumn("Connection");
    }
    Scan();
}

void wxIOChangesDetectedDlg::Scan()
{
    const char* failure = nullptr;
    if (!server_) {
        failure = "Failed to perform scan.  The required DCS Server is unavailable in this version of the application.";
    } else {
        // An open connection is used as it is. Whether Connect worked is learned by asking
        // IsConnected again, and the diagnostic state is looked at only once a connection stands.
        if (!server_->IsConnected())
            server_->Connect();
        if (!server_->IsConnected())
            failure = "Failed to perform scan.  Unable to connect DCS Server to the DCS.";
        else if (!server_->IsDiagnosticEnabled())
            failure = "Failed to perform scan.  Unable to syncronize with DCS.";
    }
    if (!failure) {
        Fill();
        return;
    }
    message_->SetLabel(failure);
    for (wxStaticText* counter : {newCount_, lostCount_, mismatchedCount_, matchedCount_})
        counter->SetLabel("?");
    // Makes OnPrint do nothing and OnUpdate leave the simulation alone. The update button is not
    // disabled here, and after a failed scan it just ends the dialog.
    scanFailed_ = true;
    printButton_->Enable(false);
    exitButton_->Enable(false);
}

// Reached only from Scan after its checks passed, so server_ is used here and in Judge without a
// null test.
void wxIOChangesDetectedDlg::Fill()
{
    DCSIServer& server = *server_;
    newCount_->SetLabel(wxString::Format("%d", static_cast<int>(server.newItems.size())));
    lostCount_->SetLabel(wxString::Format("%d", static_cast<int>(server.lostItems.size())));
    matchedCount_->SetLabel(wxString::Format("%d", static_cast<int>(server.matchedItems.size())));
    mismatchedCount_->SetLabel(wxString::Format("%d", static_cast<int>(server.mismatchedItems.size())));
    removeCheck_->SetValue(false);

    // Without an owner both entry lists stay empty, although the counts above still give the
    // server's numbers.
    if (owner_) {
        // The simulation may have changed since the last look-up.
        owner_->ForgetConnections();
        lostEntries_ = ConnectionEntries(*owner_, server, server.lostItems);
        changedEntries_ = ConnectionEntries(*owner_, server, server.mismatchedItems);
    }

    // Freezing holds back repainting while the rows are replaced, and each Freeze needs its Thaw.
    newList_->Freeze();
    newList_->DeleteAllItems();
    long row = 0;
    for (const std::string& name : server.newItems)
        newList_->InsertItem(row++, Text(name));
    newList_->Thaw();
    FillList(lostList_, lostEntries_);
    FillList(mismatchedList_, changedEntries_);
    Judge();
}

// Writes one row for each entry, not for each tag. A tag with three connections takes three rows,
// so a list can be longer than the count shown for it.
void wxIOChangesDetectedDlg::FillList(wxListCtrl* list, const std::vector<TagConnection>& entries)
{
    list->Freeze();
    list->DeleteAllItems();
    long row = 0;
    for (const TagConnection& entry : entries) {
        const long at = list->InsertItem(row++, Text(entry.elementName));
        list->SetItem(at, 1, Text(entry.parameter));
    }
    list->Thaw();
}

// Decides by the server's tag lists and not by the connection entries, so even a lost tag that
// nothing uses counts as a serious change. With 3 new, 0 lost and 0 mismatched tags the middle
// branch applies: printing is turned off and updating is left as it was.
void wxIOChangesDetectedDlg::Judge()
{
    const DCSIServer& server = *server_;
    const bool anyNew = !server.newItems.empty();
    const bool anyLost = !server.lostItems.empty();
    const bool anyMismatched = !server.mismatchedItems.empty();
    if (!anyNew && !anyLost && !anyMismatched) {
        message_->SetLabel("Odd changes have been detected in the external database. There are no new, lost, or "
                           "changed entries. Instead the existing entries are in different locations. The "
                           "simulation has already been updated for these new locations.");
        printButton_->Enable(false);
        removeCheck_->Enable(false);
        updateButton_->Enable(false);
    } else if (!anyLost && !anyMismatched) {
        message_->SetLabel("The external database has changed, but no serious problems have been detected. In "
                           "addition to detecting new elements the addressing of existing elements may have "
                           "changed. These minor changes are already done (independent of the 'update' button).");
        printButton_->Enable(false);
    } else {
        message_->SetLabel("Serious changes detected. You should dump the changes to file and examine the file "
                           "before proceeding. Whether you decide to update or not the package may have made "
                           "changes it deems safe. If you do not want any changes to the simulation, do not save "
                           "it.");
        printButton_->Enable(true);
    }
    if (anyLost && !anyNew && !anyMismatched)
        removeCheck_->SetValue(true);
}

void wxIOChangesDetectedDlg::OnPrint(wxCommandEvent&)
{
    if (!server_ || scanFailed_)
        return;
    const std::string path = g_reportPathChooser(this);
    // An empty path means that no file was chosen, and nothing is written.
    if (path.empty())
        return;
    const std::string report = TagChangesReport(lostEntries_, server_->lostItems.empty(), changedEntries_,
                                                server_->mismatchedItems.empty());
    if (!WriteFileAtomically(path, report))
        GetUserNotice().Show("Problem writing data to '" + path + "', operation aborted.", "Tarvik");
}

void wxIOChangesDetectedDlg::OnUpdate(wxCommandEvent&)
{
    if (server_ && !scanFailed_) {
        if (owner_) {
            // Both lists belong to the server and are passed on before Initialize is called on it,
            // so the executive gets them as the scan left them. Keep this order.
            owner_->ApplyTagChanges(server_->lostItems);
            owner_->ApplyTagChanges(server_->mismatchedItems);
        }
        server_->Initialize(true);
    }
    // The result is wxID_OK after a failed scan too, so it does not tell a caller that tags were
    // updated.
    EndModal(wxID_OK);
}

void wxIOChangesDetectedDlg::OnClose(wxCloseEvent& event)
{
    // The close box is refused, which leaves the dialog's buttons as the way out; a forced close
    // ends as Cancel.
    if (event.CanVeto())
        event.Veto();
    else
        EndModal(wxID_CANCEL);
}

} // namespace tarvik
