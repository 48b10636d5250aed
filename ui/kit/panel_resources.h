#pragma once
// Registers the dock panels' icons (a resource file of the static widget
// library, linked in only when named). Safe to call any number of times.
void initPanelResources();
