/* A canary of lint's format check: the spacing and braces below are not as .clang-format says. */
int  canary_misformatted ( void ) {return 0;}
