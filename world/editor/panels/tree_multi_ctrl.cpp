#include "world/editor/panels/tree_multi_ctrl.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>

namespace tarvik {

namespace {

// A node's caption: an arrow that shows whether the node is open, and its
// text in bold. A click anywhere on it folds or unfolds the node.
class CaptionWindow final : public wxWindow {
public:
    CaptionWindow(wxTreeMultiCtrl* owner, wxTreeMultiCtrl::NodeId node, const wxString& caption)
        : wxWindow(owner, wxID_ANY, wxDefaultPosition, wxSize(100, wxTreeMultiCtrl::CaptionHeight), wxBORDER_NONE),
          owner(owner), node(node)
    {
        SetLabel(caption);
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        wxFont font = owner->GetFont();
        font.MakeBold();
        SetFont(font);
        Bind(wxEVT_PAINT, &CaptionWindow::OnPaint, this);
        // A second click soon after the first comes as a double click.
        Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { this->owner->Toggle(this->node); });
        Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) { this->owner->Toggle(this->node); });
        textWidth = GetTextExtent(caption).x + ArrowSpace + 4;
    }

    int TextWidth() const { return textWidth; }

private:
    static constexpr int ArrowSpace = 16;

    void OnPaint(wxPaintEvent&)
    {
        wxPaintDC dc(this);
        dc.SetBackground(wxBrush(owner->GetBackgroundColour()));
        dc.Clear();
        const wxSize size = GetClientSize();
        const int mid = size.y / 2;
        const wxColour ink = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
        dc.SetPen(wxPen(ink));
        dc.SetBrush(wxBrush(ink));
        if (owner->IsExpanded(node)) {
            const wxPoint down[] = {{3, mid - 3}, {11, mid - 3}, {7, mid + 2}};
            dc.DrawPolygon(3, down);
        } else {
            const wxPoint right[] = {{5, mid - 5}, {10, mid}, {5, mid + 5}};
            dc.DrawPolygon(3, right);
        }
        dc.SetFont(GetFont());
        dc.SetTextForeground(ink);
        const wxSize text = dc.GetTextExtent(GetLabel());
        dc.DrawText(GetLabel(), ArrowSpace, mid - text.y / 2);
    }

    wxTreeMultiCtrl* owner;
    wxTreeMultiCtrl::NodeId node;
    int textWidth = 0;
};

} // namespace

wxTreeMultiCtrl::wxTreeMultiCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : wxScrolledWindow(parent, id, position, size, wxVSCROLL | wxHSCROLL | wxTAB_TRAVERSAL)
{
    nodes.emplace_back(); // the root: no caption, always open
    nodes.front().depth = -1;
    SetScrollRate(0, 10);
}

wxTreeMultiCtrl::~wxTreeMultiCtrl() = default;

wxTreeMultiCtrl::NodeId wxTreeMultiCtrl::AppendNode(NodeId parent, const wxString& caption, const std::string& name)
{
    if (!Valid(parent))
        return -1;
    const NodeId id = static_cast<NodeId>(nodes.size());
    Node node;
    node.parent = parent;
    node.name = name;
    node.caption = caption;
    node.depth = nodes[static_cast<size_t>(parent)].depth + 1;
    node.captionWindow = new CaptionWindow(this, id, caption);
    nodes.push_back(std::move(node));
    Entry entry;
    entry.child = id;
    nodes[static_cast<size_t>(parent)].entries.push_back(entry);
    if (!IsFrozen())
        Relayout();
    return id;
}

void wxTreeMultiCtrl::AppendWindow(NodeId node, wxWindow* window, const wxTreeMultiWindowInfo& info)
{
    if (!Valid(node) || !window)
        return;
    Entry entry;
    entry.window = window;
    entry.info = info;
    nodes[static_cast<size_t>(node)].entries.push_back(entry);
    if (!IsFrozen())
        Relayout();
}

void wxTreeMultiCtrl::DoThaw()
{
    wxScrolledWindow::DoThaw();
    Relayout();
}

wxTreeMultiCtrl::NodeId wxTreeMultiCtrl::FindNode(const std::string& name) const
{
    for (size_t i = 1; i < nodes.size(); ++i)
        if (nodes[i].name == name)
            return static_cast<NodeId>(i);
    return -1;
}

wxTreeMultiCtrl::NodeId wxTreeMultiCtrl::GetParentNode(NodeId node) const
{
    return Valid(node) ? nodes[static_cast<size_t>(node)].parent : -1;
}

wxString wxTreeMultiCtrl::GetCaption(NodeId node) const
{
    return Valid(node) ? nodes[static_cast<size_t>(node)].caption : wxString();
}

std::vector<wxWindow*> wxTreeMultiCtrl::GetEntries(NodeId node) const
{
    std::vector<wxWindow*> out;
    if (!Valid(node))
        return out;
    for (const Entry& entry : nodes[static_cast<size_t>(node)].entries)
        out.push_back(entry.window ? entry.window : nodes[static_cast<size_t>(entry.child)].captionWindow);
    return out;
}

wxWindow* wxTreeMultiCtrl::GetCaptionWindow(NodeId node) const
{
    return Valid(node) ? nodes[static_cast<size_t>(node)].captionWindow : nullptr;
}

bool wxTreeMultiCtrl::IsExpanded(NodeId node) const
{
    return Valid(node) && nodes[static_cast<size_t>(node)].expanded;
}

void wxTreeMultiCtrl::Expand(NodeId node)
{
    if (!Valid(node) || node == Root || nodes[static_cast<size_t>(node)].expanded)
        return;
    nodes[static_cast<size_t>(node)].expanded = true;
    Relayout();
}

void wxTreeMultiCtrl::Collapse(NodeId node)
{
    if (!Valid(node) || node == Root || !nodes[static_cast<size_t>(node)].expanded)
        return;
    nodes[static_cast<size_t>(node)].expanded = false;
    Relayout();
}

void wxTreeMultiCtrl::Toggle(NodeId node)
{
    if (IsExpanded(node))
        Collapse(node);
    else
        Expand(node);
}

bool wxTreeMultiCtrl::NearView(int y, int height) const
{
    return y + height >= bandTop && y <= bandBottom;
}

void wxTreeMultiCtrl::Place(wxWindow* window, bool open, int x, int y, int height)
{
    // Windows far from the shown part stay unmapped until a scroll brings
    // them near: showing them all would cost the opening dearly.
    if (!open || !NearView(y, height)) {
        window->Hide();
        return;
    }
    window->Move(x - originX, y - originY);
    window->Show();
}

void wxTreeMultiCtrl::PlaceNode(NodeId id, bool shown, int& y, int& width)
{
    Node& node = nodes[static_cast<size_t>(id)];
    const int indent = std::max(0, node.depth) * DepthIndent;
    if (id != Root) {
        auto* caption = static_cast<CaptionWindow*>(node.captionWindow);
        if (shown) {
            const int captionWidth = caption->TextWidth();
            caption->SetSize(captionWidth, CaptionHeight);
            Place(caption, true, indent, y, CaptionHeight);
            y += CaptionHeight;
            width = std::max(width, indent + captionWidth);
        } else {
            caption->Hide();
        }
    }
    const bool childrenShown = shown && node.expanded;
    for (const Entry& entry : node.entries) {
        if (entry.child >= 0) {
            PlaceNode(entry.child, childrenShown, y, width);
            continue;
        }
        if (!childrenShown) {
            entry.window->Hide();
            continue;
        }
        y += entry.info.topSpacing;
        const int x = indent + entry.info.frontSpacing;
        const wxSize size = entry.window->GetSize();
        Place(entry.window, true, x, y, size.y);
        y += size.y + 2;
        width = std::max(width, x + size.x);
    }
}

bool wxTreeMultiCtrl::IsEntryOpen(wxWindow* window) const
{
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node& node = nodes[i];
        for (const Entry& entry : node.entries) {
            const wxWindow* shown =
                entry.window ? entry.window : nodes[static_cast<size_t>(entry.child)].captionWindow;
            if (shown != window)
                continue;
            for (NodeId at = static_cast<NodeId>(i); at != Root; at = nodes[static_cast<size_t>(at)].parent)
                if (!nodes[static_cast<size_t>(at)].expanded)
                    return false;
            return true;
        }
    }
    return false;
}

void wxTreeMultiCtrl::Relayout()
{
    if (placing)
        return;
    placing = true;
    // Two passes: the first finds the height, the range then fixes the
    // scroll position (a fold may take it back), the second places every
    // entry near what is shown from there.
    for (int pass = 0; pass < 2; ++pass) {
        // The scroll bars hold the new position already while a scroll
        // moves the window, the view start only afterwards.
        int unitX = 0, unitY = 0;
        GetScrollPixelsPerUnit(&unitX, &unitY);
        originX = HasScrollbar(wxHORIZONTAL) ? GetScrollPos(wxHORIZONTAL) * unitX : 0;
        originY = HasScrollbar(wxVERTICAL) ? GetScrollPos(wxVERTICAL) * unitY : 0;
        const int client = GetClientSize().y;
        // Half a page above and below stays mapped, so that Tab reaches the
        // next control and the view scrolls to it.
        bandTop = originY - client / 2;
        bandBottom = originY + client + client / 2;
        int y = 0;
        int width = 0;
        PlaceNode(Root, true, y, width);
        contentHeight = y;
        if (pass == 0)
            SetVirtualSize(width, y);
    }
    placing = false;
}

void wxTreeMultiCtrl::ScrollWindow(int, int, const wxRect*)
{
    // The control draws nothing itself: placing the entries again is the
    // whole scroll (the toolkit's own would move the hidden ones too).
    Relayout();
    Refresh();
}

} // namespace tarvik
