#pragma once
// A scrolled list of captioned nodes that can be collapsed, each holding
// windows and further nodes in the order they were appended. A click on a
// caption folds or unfolds the node; the scroll range always fits what is
// shown. The windows appended are children of the control and are laid out
// one under the other, indented by their node's depth and their own spacing.
#include <wx/scrolwin.h>

#include <memory>
#include <string>
#include <vector>

namespace tarvik {

// How an appended window sits below its caption: flags (kept, unused),
// spacing in front of it and above it, in pixels.
struct wxTreeMultiWindowInfo {
    static constexpr int IndentStep = 8;

    wxTreeMultiWindowInfo(int flags = 1, int frontSpacing = 8, int topSpacing = 0)
        : flags(flags), frontSpacing(frontSpacing), topSpacing(topSpacing)
    {
    }
    // Moves the windows appended with this record further right.
    void Indent(int steps) { frontSpacing += steps * IndentStep; }

    int flags;
    int frontSpacing;
    int topSpacing;
};

class wxTreeMultiCtrl : public wxScrolledWindow {
public:
    // Identifies a node; 0 is the invisible root.
    using NodeId = int;
    static constexpr NodeId Root = 0;

    wxTreeMultiCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size);
    ~wxTreeMultiCtrl() override;

    // A new captioned node at the end of parent's entries, expanded; -1 for a
    // parent that does not exist. While the control is frozen, appended
    // entries are placed once when it thaws.
    NodeId AppendNode(NodeId parent, const wxString& caption, const std::string& name);
    // The window must be a child of this control; it is shown while every
    // node above it is expanded.
    void AppendWindow(NodeId node, wxWindow* window, const wxTreeMultiWindowInfo& info = wxTreeMultiWindowInfo());

    // -1 when no node has the name.
    NodeId FindNode(const std::string& name) const;
    NodeId GetParentNode(NodeId node) const;
    wxString GetCaption(NodeId node) const;
    // The node's entries in order: its windows, and its child nodes as their
    // caption windows.
    std::vector<wxWindow*> GetEntries(NodeId node) const;
    wxWindow* GetCaptionWindow(NodeId node) const;
    size_t NodeCount() const { return nodes.size() - 1; }

    bool IsExpanded(NodeId node) const;
    void Expand(NodeId node);
    void Collapse(NodeId node);
    void Toggle(NodeId node);

    // Places every shown entry and sets the scroll range; the node
    // operations call it themselves.
    void Relayout();

    // The height of everything shown, in pixels (the virtual size is never
    // less than the window).
    int GetContentHeight() const { return contentHeight; }

    static constexpr int CaptionHeight = 22;
    static constexpr int DepthIndent = 14;

    // Whether every node above the entry (a window or a caption) is open.
    // Entries far from the shown part are kept hidden until a scroll brings
    // them near, so IsShown() alone does not say it.
    bool IsEntryOpen(wxWindow* window) const;

    // Scrolling places the entries that come near.
    void ScrollWindow(int dx, int dy, const wxRect* rect = nullptr) override;

protected:
    void DoThaw() override;

private:
    struct Entry {
        wxWindow* window = nullptr; // an appended window, or null for a child node
        NodeId child = -1;
        wxTreeMultiWindowInfo info;
    };
    struct Node {
        NodeId parent = -1;
        std::string name;
        wxString caption;
        wxWindow* captionWindow = nullptr;
        bool expanded = true;
        int depth = 0;
        std::vector<Entry> entries;
    };

    bool Valid(NodeId node) const { return node >= 0 && static_cast<size_t>(node) < nodes.size(); }
    void PlaceNode(NodeId node, bool shown, int& y, int& width);
    void Place(wxWindow* window, bool open, int x, int y, int height);
    bool NearView(int y, int height) const;

    std::vector<Node> nodes;
    int contentHeight = 0;
    int originX = 0;
    int originY = 0;
    int bandTop = 0;
    int bandBottom = 0;
    bool placing = false;
};

} // namespace tarvik
