#pragma once
// Roles that Qt cannot guess for our own widgets: a window is a window (not
// a plain area), an image control a graphic.
void InstallAccessibleRoles();
