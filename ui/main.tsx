import "./styles/app.css";
import { mountApp } from "./shell/mountApp";

mountApp();
