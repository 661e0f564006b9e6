#pragma once

// Establishes the gSVLocation preference: a stored location is kept as it is;
// otherwise "Sandvox.app" in Globals::aFolder is taken when present, and
// failing that the user is asked to locate Sandvox. Leaves the preference
// empty when the user declines or cancels.
void getSVLocation();
