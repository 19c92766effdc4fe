# A canary of lint's shell check: an unquoted expansion (SC2086).
greeting="hello world"
echo $greeting
