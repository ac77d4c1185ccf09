#include "Platform/Engine/Application.h"
int main() { Engine::Application app; return 0; }
