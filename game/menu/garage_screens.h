// The garage's menu screens: customise (screen 5: tire compound, gearbox,
// the way into design mode) and paint (screen 10: the two body colours of
// cars 0..9, with the model repainted live).
#pragma once

void UpdateCustomizeScreen(void);
void UpdatePaintColorScreen(void);
