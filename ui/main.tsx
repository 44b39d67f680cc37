// Placeholder entry; replaced by the interface foundation.
const root = document.getElementById("root");
if (root) root.textContent = "Pelmor";
