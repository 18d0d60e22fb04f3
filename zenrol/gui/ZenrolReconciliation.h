#pragma once
// The course reconciliation window between planned courses and Zenrol
// courses.

class QWidget;

void ShowZenrolAbgleich(QWidget* parent = nullptr);
