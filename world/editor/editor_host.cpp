// The 3D world editor's host: filled in next.
